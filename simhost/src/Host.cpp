// The simulated host's state and its control interface: journal, counters,
// faults, objects and the answers set by code.
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "simhost/SimHost.h"
#include "simhost/src/Recorder.h"

namespace simhost {
namespace detail {
namespace {

// A fault fires either at a position or at an operation: byPosition decides whether remaining or
// op is read.
struct Fault {
    bool armed = false;
    bool byPosition = false;
    std::size_t remaining = 0; // positions left before the faulting one
    Op op{};
    std::exception_ptr error;
};

// A lock of two atomic operations when nobody else holds it, as in a
// summary's worker, whose one thread takes it on every host call (the
// summary's 40 µs of processor time a profile); a waiter yields.
class SpinLock {
public:
    void lock() noexcept {
        while (locked_.exchange(true, std::memory_order_acquire)) {
            while (locked_.load(std::memory_order_relaxed)) {
                std::this_thread::yield();
            }
        }
    }
    void unlock() noexcept { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_{false};
};

struct World {
    SpinLock mutex;
    std::atomic<bool> quiet{false};
    std::array<std::atomic<std::size_t>, kOpCount> counts{};
    Journal journal;
    std::vector<Fault> faults;
    bool fired = false;
    MediaCore mediaCore;
    // The media core's refusals by side (encoder, decoder) as views, in the
    // sets' order; made whenever the media core is set.
    std::array<Refusals, 2> refusals;
    // A change of the media core armed by changeMediaCoreAfter.
    std::atomic<bool> changeArmed{false};
    std::size_t changeRemaining = 0;
    MediaCore change;
    Nvidia nvidia;
    Amf amf;
    std::array<Counted*, 3> objects{};
};

// Made as the library loads and never destroyed, so that it outlives every
// static destructor; a plain reference, which every host call reaches
// without a guard (the summary's 40 µs of processor time a profile).
World& theWorld = *new World(); // NOLINT(cppcoreguidelines-owning-memory)

World& world() { return theWorld; }

// The views of the refusals of the media core just set.
void indexRefusals(World& w) {
    const auto index = [](Refusals& refusals,
                          const std::set<std::pair<std::string, std::string>>& disabled) {
        refusals.clear();
        refusals.reserve(disabled.size());
        for (const auto& [entry, implName] : disabled) {
            refusals.emplace_back(entry, implName);
        }
    };
    index(w.refusals[0], w.mediaCore.encoderDisabled);
    index(w.refusals[1], w.mediaCore.decoderDisabled);
}

// Callers hold the mutex, which setQuiet also takes, so the host cannot turn quiet between this
// check and the arming.
void refuseFaultWhenQuiet(const World& w) {
    if (w.quiet) {
        throw std::logic_error("simhost: a quiet host checks no faults");
    }
}

} // namespace

bool countCall(Op op) {
    World& w = world();
    w.counts[static_cast<std::size_t>(op)].fetch_add(1, std::memory_order_relaxed);
    if (w.changeArmed.load(std::memory_order_relaxed)) {
        std::lock_guard<SpinLock> lock(w.mutex);
        if (w.changeArmed && w.changeRemaining-- == 0) {
            w.mediaCore = std::move(w.change);
            indexRefusals(w);
            w.changeArmed = false;
        }
    }
    return !w.quiet.load(std::memory_order_relaxed);
}

void journal(Op op, std::optional<Object> object, const CallArgs& args, const CallAnswer& answer) {
    World& w = world();
    std::exception_ptr toThrow;
    {
        std::lock_guard<SpinLock> lock(w.mutex);
        JournalStore& store = writableStore(w.journal);
        if (isNoThrow(op)) {
            // Runs in destructors: a journal that cannot grow loses the line
            // rather than letting an exception escape.
            try {
                store.add(op, object, args, answer);
            } catch (...) {
            }
            return;
        }
        // Whether a fault is due decides the answer recorded; the faults
        // count the call only once it is recorded.
        const bool due = std::any_of(w.faults.begin(), w.faults.end(), [op](const Fault& fault) {
            return fault.armed && (fault.byPosition ? fault.remaining == 1 : fault.op == op);
        });
        if (due) {
            CallAnswer recorded = answer;
            recorded.kind = AnswerKind::Threw;
            store.add(op, object, args, recorded);
        } else {
            store.add(op, object, args, answer);
        }
        for (Fault& fault : w.faults) {
            if (!fault.armed) {
                continue;
            }
            const bool fires = fault.byPosition ? fault.remaining-- == 1 : fault.op == op;
            if (fires && !toThrow) {
                fault.armed = false;
                w.fired = true;
                toThrow = fault.error;
            }
        }
    }
    if (toThrow) {
        std::rethrow_exception(toThrow);
    }
}

// Hands out a borrowed pointer: no reference is added here. It is null until the first reset() has
// created the objects.
Counted* currentObject(Object object) { return world().objects[static_cast<std::size_t>(object)]; }

MediaCore& mediaCoreState() { return world().mediaCore; }
const Refusals& refusalsOf(Object side) {
    return world().refusals[side == Object::EncoderPolicy ? 0 : 1];
}
const Nvidia& nvidiaState() { return world().nvidia; }
const Amf& amfState() { return world().amf; }

} // namespace detail

using detail::SpinLock;
using detail::world;

// The instance is never deleted, so it stays usable while static destructors run. Constructing it
// runs the first reset(), which creates the objects.
Host& Host::instance() {
    static Host* host = new Host();
    return *host;
}

Host::Host() { reset(); }

void Host::reset() {
    auto& w = world();
    std::lock_guard<SpinLock> lock(w.mutex);
    w.quiet = false;
    for (auto& count : w.counts) {
        count = 0;
    }
    w.journal.clear();
    w.faults.clear();
    w.fired = false;
    w.mediaCore = MediaCore();
    indexRefusals(w);
    w.changeArmed = false;
    w.nvidia = Nvidia();
    w.amf = Amf();
    // Objects still referenced by someone are left to their holders; the
    // host drops its own reference and starts afresh. An object that only
    // the host holds is as fresh as a new one, and stays: a run resets the
    // host twice (the summary's 40 µs of processor time a profile).
    for (const Object identity : kObjects) {
        detail::Counted*& object = w.objects[static_cast<std::size_t>(identity)];
        if (object != nullptr && object->refs.load() == kBaselineRefs) {
            continue;
        }
        if (object != nullptr && object->refs.fetch_sub(1) == 1) {
            delete object;
        }
        object = detail::makeObject(identity);
        object->refs = kBaselineRefs;
    }
}

void Host::setMediaCore(MediaCore state) {
    auto& w = world();
    w.mediaCore = std::move(state);
    detail::indexRefusals(w);
}
void Host::changeMediaCoreAfter(std::size_t calls, MediaCore state) {
    auto& w = world();
    std::lock_guard<SpinLock> lock(w.mutex);
    w.change = std::move(state);
    w.changeRemaining = calls;
    w.changeArmed = true;
}

void Host::setNvidia(const Nvidia& state) { world().nvidia = state; }
void Host::setAmf(const Amf& state) { world().amf = state; }

void Host::setQuiet(bool quiet) {
    auto& w = world();
    std::lock_guard<SpinLock> lock(w.mutex);
    if (quiet && std::any_of(w.faults.begin(), w.faults.end(),
                             [](const detail::Fault& fault) { return fault.armed; })) {
        throw std::logic_error("simhost: a quiet host checks no faults; clear them first");
    }
    w.quiet = quiet;
}

std::vector<Call> Host::journal() const {
    auto& w = world();
    std::lock_guard<SpinLock> lock(w.mutex);
    std::vector<Call> calls;
    calls.reserve(w.journal.size());
    for (const Journal::Record& record : w.journal) {
        calls.push_back(w.journal.call(record));
    }
    return calls;
}

Journal Host::takeJournal() {
    auto& w = world();
    std::lock_guard<SpinLock> lock(w.mutex);
    Journal taken = std::move(w.journal);
    w.journal = Journal();
    return taken;
}

// Takes no lock itself: journal() locks the mutex, which is not recursive.
std::vector<std::string> Host::journalText() const {
    std::vector<std::string> lines;
    for (const Call& call : journal()) {
        lines.push_back(call.text());
    }
    return lines;
}

void Host::clearJournal() {
    auto& w = world();
    std::lock_guard<SpinLock> lock(w.mutex);
    w.journal.clear();
}

std::size_t Host::count(Op op) const { return world().counts[static_cast<std::size_t>(op)].load(); }

void Host::resetCounts() {
    for (auto& count : world().counts) {
        count = 0;
    }
}

// Reads the object made by the latest reset(); one that an earlier reset() left to its holders is
// no longer reachable here.
long Host::refCount(Object object) const {
    return world().objects[static_cast<std::size_t>(object)]->refs.load();
}

void Host::failAt(std::size_t n, std::exception_ptr error) {
    auto& w = world();
    std::lock_guard<SpinLock> lock(w.mutex);
    detail::refuseFaultWhenQuiet(w);
    detail::Fault fault;
    fault.armed = n > 0;
    fault.byPosition = true;
    fault.remaining = n;
    fault.error = std::move(error);
    w.faults.push_back(std::move(fault));
    w.fired = false;
}

void Host::failOn(Op op, std::exception_ptr error) {
    auto& w = world();
    std::lock_guard<SpinLock> lock(w.mutex);
    detail::refuseFaultWhenQuiet(w);
    detail::Fault fault;
    fault.armed = !isNoThrow(op);
    fault.op = op;
    fault.error = std::move(error);
    w.faults.push_back(std::move(fault));
    w.fired = false;
}

bool Host::faultFired() const {
    auto& w = world();
    std::lock_guard<SpinLock> lock(w.mutex);
    return w.fired;
}

void Host::clearFaults() {
    auto& w = world();
    std::lock_guard<SpinLock> lock(w.mutex);
    w.faults.clear();
    w.fired = false;
}

} // namespace simhost
