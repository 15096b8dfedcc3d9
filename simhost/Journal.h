// The simulated host's record of the calls made into it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// Accepts the qualified name or the part after the last "::".
SIMHOST_API std::optional<Op> opFromName(std::string_view name);

// Calls that run in destructors: they never throw and are no fault positions.
constexpr bool isNoThrow(Op op) { return op == Op::Release || op == Op::DataFillerDestroy; }

struct Call {
    Op op;
    // The object the call was made on or touched ("Factory", "EncoderPolicy",
    // "DecoderPolicy"), or empty.
    std::string target;
    // Arguments as written in text(): strings quoted and escaped, numbers bare.
    std::vector<std::string> args;

    // One line, e.g. `Factory.GetDecodersForImpl("mfx")`, `release(Factory)`,
    // `AcceleratorTypeToImplName(1)`, `CoreManager::Instance()`.
    SIMHOST_API std::string text() const;

    friend bool operator==(const Call& a, const Call& b) {
        return a.op == b.op && a.target == b.target && a.args == b.args;
    }
};

// `text` in double quotes; bytes outside printable ASCII, '"' and '\' escaped.
SIMHOST_API std::string quoted(std::string_view text);

} // namespace simhost
