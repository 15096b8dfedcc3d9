// Control of the simulated host: a stand-in for the host application's
// media core, tracking layer and vendor singletons, scripted in code.
//
// Every call into the host is counted and, unless the host is quiet,
// journaled in order with its arguments; faults can be injected at the n-th
// call or at the first call of an operation. Calls may come from any number
// of threads; the state is set while no call is running.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "simhost/Export.h"
#include "simhost/Journal.h"
#include "simhost/State.h"

namespace simhost {

// The host's own reference to each of its objects: an object's count when
// nobody else holds it.
inline constexpr long kBaselineRefs = 1;

class SIMHOST_API Host {
public:
    static Host& instance();

    // Empty media core, default vendor singletons, empty journal, counters at
    // zero, no fault armed, not quiet, fresh objects at their baseline.
    // Between cases, freshHost() below does this and sets the media core.
    void reset();

    void setMediaCore(MediaCore state);
    // A host whose answers change while it is asked: once `calls` more host
    // calls have begun (releases and quiet calls included), the next one and
    // all later ones answer from `state`. Until then, or the next reset().
    void changeMediaCoreAfter(std::size_t calls, MediaCore state);
    void setNvidia(const Nvidia& state);
    void setAmf(const Amf& state);

    // Quiet: calls are counted but neither journaled nor checked for faults.
    // Throws std::logic_error when a fault is armed: it could never fire.
    void setQuiet(bool quiet);

    // The journal as the calls that tests compare.
    std::vector<Call> journal() const;
    // The journal itself, moved out: the host's is left empty.
    Journal takeJournal();
    std::vector<std::string> journalText() const;
    void clearJournal();
    // Calls of `op` since the last reset() or resetCounts().
    std::size_t count(Op op) const;
    void resetCounts();

    // Live references of an object, the host's own included.
    long refCount(Object object) const;

    // Throws `error` from the n-th fault position (1-based) after this call:
    // a journaled call that is not isNoThrow().
    void failAt(std::size_t n, std::exception_ptr error);
    // Throws `error` from the next call of `op`; ignored for isNoThrow() ops.
    void failOn(Op op, std::exception_ptr error);
    // failAt and failOn throw std::logic_error on a quiet host, which checks
    // no faults.

    // Whether an armed fault has thrown since it was armed.
    bool faultFired() const;
    void clearFaults();

    template <class E> void failAt(std::size_t n, E error) {
        failAt(n, std::make_exception_ptr(std::move(error)));
    }
    template <class E> void failOn(Op op, E error) {
        failOn(op, std::make_exception_ptr(std::move(error)));
    }

    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

private:
    Host();
    ~Host() = default;
};

// Sets `state` on a freshly reset host for the scope of a test or run.
inline Host& freshHost(MediaCore state = {}) {
    Host& host = Host::instance();
    host.reset();
    host.setMediaCore(std::move(state));
    return host;
}

} // namespace simhost
