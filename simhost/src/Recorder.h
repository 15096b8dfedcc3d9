// Internal to the simulated host: the bookkeeping behind every host call.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "host/IRefCountable.h"
#include "simhost/Journal.h"
#include "simhost/SimHost.h"

namespace simhost::detail {

bool quiet();
void countCall(Op op);
// Journals the call with what it answers and throws if an armed fault is
// due, recording the call as thrown instead.
void journal(Op op, const char* target, std::vector<std::string> args, Result result = {});

// Entry of every host operation: counts it, and unless the host is quiet
// journals it with the arguments that makeArgs() formats.
template <class MakeArgs> void enter(Op op, const char* target, MakeArgs&& makeArgs) {
    countCall(op);
    if (!quiet()) {
        journal(op, target, makeArgs());
    }
}

inline void enter(Op op, const char* target = "") {
    enter(op, target, [] { return std::vector<std::string>(); });
}

// Entry of a host operation that answers: the same, with the result that
// makeResult() describes journaled beside the call. A quiet host builds no
// result.
template <class MakeArgs, class MakeResult>
void enter(Op op, const char* target, MakeArgs&& makeArgs, MakeResult&& makeResult) {
    countCall(op);
    if (!quiet()) {
        journal(op, target, makeArgs(), makeResult());
    }
}

// Base of the simulated host's reference-counted objects.
class Counted {
public:
    explicit Counted(Object identity) : identity_(identity) {}
    virtual ~Counted() = default;

    Object identity() const { return identity_; }
    const char* label() const { return objectName(identity_); }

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
