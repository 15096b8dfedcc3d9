// The simulated host's record of the calls made into it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The object a call was made on or touched, as a journal record holds it.
enum class Target : std::uint8_t { None, Factory, EncoderPolicy, DecoderPolicy };

// A run's calls in order, as the host keeps them: each call a small record
// of its operation, its arguments and its answer, every string held once in
// the journal's own pool however many calls pass it, and text made only
// when asked for. (A long run passes one implementation name to thousands
// of calls; owned strings per call grew with calls times name length.)
class SIMHOST_API Journal {
public:
    // Strings are numbered in the pool; a list answer is a run of numbers.
    using StringId = std::uint32_t;

    struct Record {
        Op op{};
        Target target = Target::None;
        Result::Kind kind = Result::Kind::None;
        bool value = false;                  // Bool, Handle: the answer
        std::uint8_t argCount = 0;           // arguments, each a number or a string
        bool textArgs = false;               // whether the arguments are strings
        std::array<std::uint32_t, 2> args{}; // numbers (two's complement) or StringIds
        // Entries: the count; Name: the StringId; NameList: the first of
        // `listSize` StringIds in the list pool.
        std::uint64_t answer = 0;
        std::uint32_t listSize = 0;
    };

    // What the host passes when it records a call: views, copied into the
    // pool only when the host is not quiet.
    struct Args {
        std::uint8_t count = 0;
        bool text = false;
        std::array<std::string_view, 2> strings{};
        std::array<std::int32_t, 2> numbers{};
    };
    struct Answer {
        Result::Kind kind = Result::Kind::None;
        bool value = false;
        std::size_t count = 0;
        std::string_view name;
        const std::vector<std::string>* list = nullptr;
    };

    Journal() = default;
    // Moved, never copied: the pool's index views the pool's own strings.
    Journal(Journal&&) = default;
    Journal& operator=(Journal&&) = default;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal() = default;

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    const Record& operator[](std::size_t i) const { return records_[i]; }
    std::deque<Record>::const_iterator begin() const { return records_.begin(); }
    std::deque<Record>::const_iterator end() const { return records_.end(); }

    void add(Op op, Target target, const Args& args, const Answer& answer);
    // The last record's answer becomes Threw.
    void markLastThrown();
    void clear();

    std::string_view string(StringId id) const { return strings_[id]; }
    // The `k`-th argument of a record with text arguments, unquoted.
    std::string_view textArg(const Record& r, std::size_t k) const { return string(r.args.at(k)); }
    std::int32_t numberArg(const Record& r, std::size_t k) const {
        return static_cast<std::int32_t>(r.args.at(k));
    }
    // The name a Name answer gave.
    std::string_view name(const Record& r) const { return string(static_cast<StringId>(r.answer)); }
    // The `k`-th name of a NameList answer.
    std::string_view listItem(const Record& r, std::size_t k) const {
        return string(lists_[static_cast<std::size_t>(r.answer) + k]);
    }
    static const char* targetName(Target target);

    // The record as the owning form that tests compare, and its text.
    Call call(const Record& r) const;
    std::string text(const Record& r) const;
    std::string answerText(const Record& r) const;

private:
    StringId intern(std::string_view text);

    std::deque<Record> records_;
    // Deques: a pool that grows does not move the strings the index views.
    std::deque<std::string> strings_;
    std::unordered_map<std::string_view, StringId> ids_;
    std::deque<StringId> lists_;
    // The last strings pooled: a run passes the same name to call after
    // call, and comparing with them is cheaper than hashing a long name
    // (the 10 s bound on profiles with 150 KB names).
    std::array<StringId, 2> recent_{};
    std::size_t recentNext_ = 0;
};

// `text` in double quotes; bytes outside printable ASCII, '"' and '\' escaped.
SIMHOST_API std::string quoted(std::string_view text);

} // namespace simhost
