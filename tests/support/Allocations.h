// Control of the test program's replaced global operator new: counts the
// allocations made on the calling thread and can make the k-th of them fail
// with std::bad_alloc. Link Allocations.cpp into the test executable itself.
#pragma once

#include <cstddef>

namespace testsupport::allocations {

// Counters of the calling thread since the last reset().
struct Counts {
    std::size_t allocations = 0;   // successful operator new calls
    std::size_t deallocations = 0; // operator delete calls with a non-null pointer

    // Blocks allocated and not yet freed while counting; a leak check
    // compares it with what the counted code legitimately keeps.
    std::ptrdiff_t live() const {
        return static_cast<std::ptrdiff_t>(allocations) -
               static_cast<std::ptrdiff_t>(deallocations);
    }
};

void reset();
Counts counts();

// Makes the k-th allocation (1-based) on the calling thread from now throw
// std::bad_alloc; 0 disarms. Counting is on only while armed or counting.
void failAt(std::size_t k);
bool failed();

// Counts allocations only while a Scope lives.
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    Counts counts() const;
};

} // namespace testsupport::allocations
