// Replacements of the global allocation functions that count allocations and fail one on request.
#include "support/Allocations.h"

#include <cstdlib>
#include <new>

namespace testsupport::allocations {
namespace {

// Bookkeeping of one thread. A block freed on another thread than the one that allocated it is
// counted there, if that thread is counting.
struct ThreadState {
    bool counting = false;
    std::size_t failAt = 0; // remaining allocations before the failing one
    bool failed = false;
    Counts counts;
};

thread_local ThreadState state;

void* allocate(std::size_t size) {
    ThreadState& s = state;
    // The countdown runs whether or not counting is on. After failAt(3) the field goes 3, 2, 1, 0:
    // two allocations succeed and the third throws. At 0 the first test is false, so later
    // allocations succeed again.
    if (s.failAt != 0 && --s.failAt == 0) {
        s.failed = true;
        throw std::bad_alloc();
    }
    // malloc may return null for size 0, which would be taken for exhausted memory, so one byte is
    // requested instead.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    if (s.counting) {
        ++s.counts.allocations;
    }
    return p;
}

void release(void* p) noexcept {
    if (p != nullptr && state.counting) {
        ++state.counts.deallocations;
    }
    std::free(p);
}

} // namespace

// Also switches counting off and disarms a pending failure, even while a Scope is alive.
void reset() { state = ThreadState(); }

Counts counts() { return state.counts; }

void failAt(std::size_t k) {
    state.failAt = k;
    state.failed = false;
}

bool failed() { return state.failed; }

// Counters belong to the thread, not to the Scope: a nested Scope restarts the outer one's counts,
// and its end stops counting for both.
Scope::Scope() {
    state.counts = Counts();
    state.counting = true;
}

Scope::~Scope() { state.counting = false; }

Counts Scope::counts() const { return state.counts; }

} // namespace testsupport::allocations

// Replacements of the global allocation functions. The aligned forms are
// left to the library: nothing in this project allocates over-aligned types.
void* operator new(std::size_t size) { return testsupport::allocations::allocate(size); }
void* operator new[](std::size_t size) { return testsupport::allocations::allocate(size); }
// An armed failure shows up here as a null pointer, and failed() still reports it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return testsupport::allocations::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return testsupport::allocations::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { testsupport::allocations::release(p); }
void operator delete[](void* p) noexcept { testsupport::allocations::release(p); }
void operator delete(void* p, std::size_t) noexcept { testsupport::allocations::release(p); }
void operator delete[](void* p, std::size_t) noexcept { testsupport::allocations::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept {
    testsupport::allocations::release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    testsupport::allocations::release(p);
}
