// Internal to the simulated host: each operation's names, for opName() and
// a call's text.
#pragma once

#include <cstddef>

#include "simhost/Operations.h"

namespace simhost::detail {

struct OpInfo {
    const char* qualified;
    const char* member; // name shown after "Object." in text(), or null
};

// A switch without default: a new Op without a name here fails the build
// (-Wswitch as an error); a value past kOpCount has no name.
constexpr OpInfo opInfo(Op op) {
    switch (op) {
    case Op::CoreManagerInstance:
        return {"CoreManager::Instance", nullptr};
    case Op::GetCodecFactory:
        return {"CoreManager::GetCodecFactory", nullptr};
    case Op::GetEncoderPolicy:
        return {"CoreManager::GetEncoderPolicy", nullptr};
    case Op::GetDecoderPolicy:
        return {"CoreManager::GetDecoderPolicy", nullptr};
    case Op::AcceleratorTypeToImplName:
        return {"AcceleratorTypeToImplName", nullptr};
    case Op::GetDecoderImplNames:
        return {"ICodecFactory::GetDecoderImplNames", "GetDecoderImplNames"};
    case Op::GetEncoderImplNames:
        return {"ICodecFactory::GetEncoderImplNames", "GetEncoderImplNames"};
    case Op::GetDecodersForImpl:
        return {"ICodecFactory::GetDecodersForImpl", "GetDecodersForImpl"};
    case Op::GetEncodersForImpl:
        return {"ICodecFactory::GetEncodersForImpl", "GetEncodersForImpl"};
    case Op::IsImplDisabled:
        return {"IPolicyEx::IsImplDisabled", "IsImplDisabled"};
    case Op::AddRef:
        return {"intrusive_ptr_add_ref", nullptr};
    case Op::Release:
        return {"intrusive_ptr_release", nullptr};
    case Op::DataFillerConstruct:
        return {"IDataFiller::IDataFiller", nullptr};
    case Op::DataFillerCopy:
        return {"IDataFiller::IDataFiller(const IDataFiller&)", nullptr};
    case Op::DataFillerAssign:
        return {"IDataFiller::operator=", nullptr};
    case Op::DataFillerDestroy:
        return {"IDataFiller::~IDataFiller", nullptr};
    case Op::NvidiaInstance:
        return {"NvidiaManager::Instance", nullptr};
    case Op::NvidiaIsInitialized:
        return {"NvidiaManager::isInitialized", nullptr};
    case Op::NvidiaAccelerationAvailable:
        return {"NvidiaManager::AccelerationAvailable", nullptr};
    case Op::NvidiaAccelerationDisabledByDriver:
        return {"NvidiaManager::AccelerationDisabledByDriver", nullptr};
    case Op::NvidiaEncoderAvailable:
        return {"NvidiaManager::EncoderAvailable", nullptr};
    case Op::NvidiaSupportCanBeImproved:
        return {"NvidiaManager::SupportCanBeImproved", nullptr};
    case Op::NvidiaNeedToUpdate:
        return {"NvidiaManager::NeedToUpdate", nullptr};
    case Op::AmfInstance:
        return {"AMFManager::Instance", nullptr};
    case Op::AmfInitialized:
        return {"AMFManager::Initialized", nullptr};
    case Op::AmfNeedsToUpdate:
        return {"AMFManager::NeedsToUpdate", nullptr};
    }
    return {nullptr, nullptr};
}

// kOpCount counts exactly the named operations: every value below it has a
// name, the first value past the last Op has none.
constexpr bool everyOpNamed() {
    for (std::size_t i = 0; i < kOpCount; ++i) {
        if (opInfo(static_cast<Op>(i)).qualified == nullptr) {
            return false;
        }
    }
    return opInfo(static_cast<Op>(kOpCount)).qualified == nullptr;
}
static_assert(everyOpNamed(), "kOpCount and the Op names disagree");

} // namespace simhost::detail
