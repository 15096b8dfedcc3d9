// The simulated host's record of the calls made into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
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

// Calls that run in destructors: they never throw and are no fault positions.
constexpr bool isNoThrow(Op op) { return op == Op::Release || op == Op::DataFillerDestroy; }

// What a call gave back, recorded once it returns (or throws). Calls that
// return nothing or a reference keep Kind::None.
struct Result {
    enum class Kind : std::uint8_t {
        None,
        Threw,    // the host threw from the call
        Bool,     // `value`
        Handle,   // `value`: whether a handle was given; `names`: its object, if so
        Name,     // `names`: the one name returned
        Entries,  // `count`: how many entries the list held
        NameList, // `names`: the list returned
    };
    Kind kind = Kind::None;
    bool value = false;
    std::size_t count = 0;
    std::vector<std::string> names;

    static Result threw() { return make(Kind::Threw); }
    static Result boolean(bool answer) {
        Result r = make(Kind::Bool);
        r.value = answer;
        return r;
    }
    static Result handle(const char* object) {
        Result r = make(Kind::Handle);
        r.value = object != nullptr;
        if (object != nullptr) {
            r.names.emplace_back(object);
        }
        return r;
    }
    static Result name(std::string text) {
        Result r = make(Kind::Name);
        r.names.push_back(std::move(text));
        return r;
    }
    static Result entries(std::size_t n) {
        Result r = make(Kind::Entries);
        r.count = n;
        return r;
    }
    static Result list(std::vector<std::string> listed) {
        Result r = make(Kind::NameList);
        r.names = std::move(listed);
        return r;
    }

    // E.g. `true`, `null`, `Factory`, `"nvenc"`, `3 entries`, `["software", "mfx"]`,
    // `threw`; empty for Kind::None.
    SIMHOST_API std::string text() const;

private:
    static Result make(Kind kind) {
        Result r;
        r.kind = kind;
        return r;
    }
};

struct Call {
    Op op;
    // The object the call was made on or touched ("Factory", "EncoderPolicy",
    // "DecoderPolicy"), or empty.
    std::string target;
    // Arguments as written in text(): strings quoted and escaped, numbers bare.
    std::vector<std::string> args;
    // What the host answered; not part of the call's identity (==).
    Result result{};

    // One line, e.g. `Factory.GetDecodersForImpl("mfx")`, `release(Factory)`,
    // `AcceleratorTypeToImplName(1)`, `CoreManager::Instance()`.
    SIMHOST_API std::string text() const;
    // text() followed by ` -> ` and the result when there is one, e.g.
    // `Factory.GetEncodersForImpl("nvenc") -> 3 entries`.
    SIMHOST_API std::string answerText() const;

    // The same call with the same arguments, whatever it answered.
    friend bool operator==(const Call& a, const Call& b) {
        return a.op == b.op && a.target == b.target && a.args == b.args;
    }
};

// A run's calls in order, as the host keeps them: a deque, so that a long
// journal grows without moving what it holds.
using Journal = std::deque<Call>;

// `text` in double quotes; bytes outside printable ASCII, '"' and '\' escaped.
SIMHOST_API std::string quoted(std::string_view text);

} // namespace simhost
