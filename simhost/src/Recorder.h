// Internal to the simulated host: the bookkeeping behind every host call.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/IRefCountable.h"
#include "simhost/Journal.h"
#include "simhost/SimHost.h"

namespace simhost::detail {

bool quiet();
void countCall(Op op);

// A journaled call whose result is still to come; empty when the call was
// not journaled (quiet host, or a call that returns nothing worth keeping).
class Entry {
public:
    Entry() = default;
    Entry(std::size_t index, std::uint64_t epoch) : index_(index), epoch_(epoch), live_(true) {}
    explicit operator bool() const { return live_; }
    std::size_t index() const { return index_; }
    std::uint64_t epoch() const { return epoch_; }

private:
    std::size_t index_ = 0;
    std::uint64_t epoch_ = 0;
    bool live_ = false;
};

// Journals the call and throws if an armed fault is due, recording the
// call as thrown first.
Entry journal(Op op, const char* target, std::vector<std::string> args);
// Records what a journaled call returned; nothing if the journal was
// cleared since.
void record(const Entry& entry, Result result);

// Entry of every host operation: counts it, and unless the host is quiet
// journals it with the arguments that makeArgs() formats.
template <class MakeArgs> Entry enter(Op op, const char* target, MakeArgs&& makeArgs) {
    countCall(op);
    if (!quiet()) {
        return journal(op, target, makeArgs());
    }
    return Entry();
}

inline Entry enter(Op op, const char* target = "") {
    return enter(op, target, [] { return std::vector<std::string>(); });
}

// Records the result that makeResult() builds, only for a journaled call:
// a quiet host does no work for it.
template <class MakeResult> void answer(const Entry& entry, MakeResult&& makeResult) {
    if (entry) {
        record(entry, makeResult());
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
