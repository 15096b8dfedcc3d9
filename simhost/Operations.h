// The operations that the simulated host implements and the objects they
// are made on, with the names that a call's text and a profile use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "simhost/Export.h"

namespace simhost {

// Every host operation that the simulated host implements.
enum class Op : std::uint8_t {
    CoreManagerInstance,
    GetCodecFactory,
    GetEncoderPolicy,
    GetDecoderPolicy,
    AcceleratorTypeToImplName,
    GetDecoderImplNames,
    GetEncoderImplNames,
    GetDecodersForImpl,
    GetEncodersForImpl,
    IsImplDisabled,
    AddRef,
    Release,
    DataFillerConstruct,
    DataFillerCopy,
    DataFillerAssign,
    DataFillerDestroy,
    NvidiaInstance,
    NvidiaIsInitialized,
    NvidiaAccelerationAvailable,
    NvidiaAccelerationDisabledByDriver,
    NvidiaEncoderAvailable,
    NvidiaSupportCanBeImproved,
    NvidiaNeedToUpdate,
    AmfInstance,
    AmfInitialized,
    AmfNeedsToUpdate,
};
inline constexpr std::size_t kOpCount = static_cast<std::size_t>(Op::AmfNeedsToUpdate) + 1;

// Qualified name, e.g. "ICodecFactory::GetDecodersForImpl", "intrusive_ptr_release".
SIMHOST_API const char* opName(Op op);

// Calls that run in destructors: they never throw and are no fault positions.
constexpr bool isNoThrow(Op op) { return op == Op::Release || op == Op::DataFillerDestroy; }

// The reference-counted objects that CoreManager hands out.
enum class Object : std::uint8_t { Factory, EncoderPolicy, DecoderPolicy };
inline constexpr std::array<Object, 3> kObjects = {Object::Factory, Object::EncoderPolicy,
                                                   Object::DecoderPolicy};
// "Factory", "EncoderPolicy", "DecoderPolicy".
SIMHOST_API const char* objectName(Object object);

} // namespace simhost
