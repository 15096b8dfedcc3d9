// Internal to the simulated host: the bookkeeping behind every host call.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/IRefCountable.h"
#include "simhost/Journal.h"
#include "simhost/SimHost.h"
#include "simhost/src/JournalStore.h"

namespace simhost::detail {

// Counts the call; whether the host journals it (is not quiet). One call
// for both: each host call makes it (the summary's 40 µs of processor time
// a profile).
bool countCall(Op op);
// Journals the call with what it answers and throws if an armed fault is
// due, recording the call as thrown instead.
void journal(Op op, std::optional<Object> object, const CallArgs& args,
             const CallAnswer& answer = {});

inline CallArgs numberArg(std::int32_t n) {
    CallArgs args;
    args.count = 1;
    args.numbers[0] = n;
    return args;
}
inline CallArgs textArgs(std::string_view first) {
    CallArgs args;
    args.count = 1;
    args.text = true;
    args.strings[0] = first;
    return args;
}
inline CallArgs textArgs(std::string_view first, std::string_view second) {
    CallArgs args = textArgs(first);
    args.count = 2;
    args.strings[1] = second;
    return args;
}
inline CallAnswer boolAnswer(bool value) {
    CallAnswer answer;
    answer.kind = AnswerKind::Bool;
    answer.value = value;
    return answer;
}
inline CallAnswer entriesAnswer(std::size_t count) {
    CallAnswer answer;
    answer.kind = AnswerKind::Entries;
    answer.count = count;
    return answer;
}
// `name` must outlive the call's entry: a view of the host's state.
inline CallAnswer nameAnswer(std::string_view name) {
    CallAnswer answer;
    answer.kind = AnswerKind::Name;
    answer.name = name;
    return answer;
}
// A null `list` is the empty list.
inline CallAnswer listAnswer(const std::vector<std::string>* list) {
    CallAnswer answer;
    answer.kind = AnswerKind::NameList;
    answer.list = list;
    return answer;
}
// `object` handed out, or a null handle.
inline CallAnswer handleAnswer(Object object, bool null) {
    CallAnswer answer;
    answer.kind = AnswerKind::Handle;
    if (!null) {
        answer.object = object;
    }
    return answer;
}

// Entry of every host operation: counts it, and unless the host is quiet
// journals it with the arguments that makeArgs() describes.
template <class MakeArgs> void enter(Op op, std::optional<Object> object, MakeArgs&& makeArgs) {
    if (countCall(op)) {
        journal(op, object, makeArgs());
    }
}

inline void enter(Op op, std::optional<Object> object = std::nullopt) {
    enter(op, object, [] { return CallArgs(); });
}

// Entry of a host operation that answers: the same, with the answer that
// makeAnswer() describes journaled beside the call. A quiet host builds no
// answer.
template <class MakeArgs, class MakeAnswer>
void enter(Op op, std::optional<Object> object, MakeArgs&& makeArgs, MakeAnswer&& makeAnswer) {
    if (countCall(op)) {
        journal(op, object, makeArgs(), makeAnswer());
    }
}

// An operation without arguments that answers yes or no.
inline void enterAnswering(Op op, bool answer) {
    enter(
        op, std::nullopt, [] { return CallArgs(); }, [answer] { return boolAnswer(answer); });
}

// Base of the simulated host's reference-counted objects.
class Counted {
public:
    explicit Counted(Object identity) : identity_(identity) {}
    virtual ~Counted() = default;

    Object identity() const { return identity_; }

    mutable std::atomic<long> refs{0};

private:
    Object identity_;
};

// The current objects, or null before the first reset.
Counted* currentObject(Object object);
// A new object, with no reference yet.
Counted* makeObject(Object identity);

// The answers set through Host; read while calls run, set while none do.
MediaCore& mediaCoreState();
// A policy's refusals, (entry, implementation name), as views of the media
// core's set in its order: found by binary search without copying the two
// strings into a key (the summary's 40 µs of processor time a profile).
using Refusals = std::vector<std::pair<std::string_view, std::string_view>>;
const Refusals& refusalsOf(Object side);
const Nvidia& nvidiaState();
const Amf& amfState();

} // namespace simhost::detail
