// Internal to the simulated host: the bookkeeping behind every host call.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/IRefCountable.h"
#include "simhost/Journal.h"
#include "simhost/SimHost.h"

namespace simhost::detail {

bool quiet();
void countCall(Op op);
// Journals the call with what it answers and throws if an armed fault is
// due, recording the call as thrown instead.
void journal(Op op, Target target, const Journal::Args& args, const Journal::Answer& answer = {});

inline Journal::Args numberArg(std::int32_t n) {
    Journal::Args args;
    args.count = 1;
    args.numbers[0] = n;
    return args;
}
inline Journal::Args textArgs(std::string_view first) {
    Journal::Args args;
    args.count = 1;
    args.text = true;
    args.strings[0] = first;
    return args;
}
inline Journal::Args textArgs(std::string_view first, std::string_view second) {
    Journal::Args args = textArgs(first);
    args.count = 2;
    args.strings[1] = second;
    return args;
}
inline Journal::Answer boolAnswer(bool value) {
    Journal::Answer answer;
    answer.kind = Result::Kind::Bool;
    answer.value = value;
    return answer;
}
inline Journal::Answer entriesAnswer(std::size_t count) {
    Journal::Answer answer;
    answer.kind = Result::Kind::Entries;
    answer.count = count;
    return answer;
}
// `name` must outlive the call's entry: a view of the host's state.
inline Journal::Answer nameAnswer(std::string_view name) {
    Journal::Answer answer;
    answer.kind = Result::Kind::Name;
    answer.name = name;
    return answer;
}
// A null `list` is the empty list.
inline Journal::Answer listAnswer(const std::vector<std::string>* list) {
    Journal::Answer answer;
    answer.kind = Result::Kind::NameList;
    answer.list = list;
    return answer;
}
Journal::Answer handleAnswer(Object object, bool null);
Target targetOf(Object object);

// Entry of every host operation: counts it, and unless the host is quiet
// journals it with the arguments that makeArgs() describes.
template <class MakeArgs> void enter(Op op, Target target, MakeArgs&& makeArgs) {
    countCall(op);
    if (!quiet()) {
        journal(op, target, makeArgs());
    }
}

inline void enter(Op op, Target target = Target::None) {
    enter(op, target, [] { return Journal::Args(); });
}

// Entry of a host operation that answers: the same, with the answer that
// makeAnswer() describes journaled beside the call. A quiet host builds no
// answer.
template <class MakeArgs, class MakeAnswer>
void enter(Op op, Target target, MakeArgs&& makeArgs, MakeAnswer&& makeAnswer) {
    countCall(op);
    if (!quiet()) {
        journal(op, target, makeArgs(), makeAnswer());
    }
}

// An operation without arguments that answers yes or no.
inline void enterAnswering(Op op, bool answer) {
    enter(
        op, Target::None, [] { return Journal::Args(); }, [answer] { return boolAnswer(answer); });
}

// Base of the simulated host's reference-counted objects.
class Counted {
public:
    explicit Counted(Object identity) : identity_(identity) {}
    virtual ~Counted() = default;

    Object identity() const { return identity_; }
    Target target() const { return targetOf(identity_); }

    mutable std::atomic<long> refs{0};

private:
    Object identity_;
};

// The current objects, or null before the first reset.
Counted* currentObject(Object object);
// A new set of objects, each with no reference yet.
std::array<Counted*, 3> makeObjects();

// The answers set through Host; read while calls run, set while none do.
MediaCore& mediaCoreState();
const Nvidia& nvidiaState();
const Amf& amfState();

} // namespace simhost::detail
