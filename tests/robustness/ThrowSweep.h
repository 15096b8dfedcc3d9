// A host failure at every fault position of one operation: the operation
// runs once without a fault to learn its journal of N positions, then once
// with each position 1..N throwing, then once with position N + 1 armed,
// which must fire no fault and so shows that the sweep left nothing out.
//
// Every run checks what holds whatever the operation: the exception reaches
// the caller with its type and message unchanged, the run's calls up to the
// failing one are those of the run without a fault, only releases follow it,
// and every reference count is back at its baseline.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "simhost/SimHost.h"

namespace testsupport {

class ThrowSweep {
public:
    // `prepare` runs before every run and before the fault is armed, so its
    // own host calls are no positions; `operation` is the call under test.
    ThrowSweep(simhost::Host& host, std::function<void()> prepare, std::function<void()> operation);

    // The journal of the run without a fault, and its number of positions.
    const std::vector<simhost::Call>& learned() const { return learned_; }
    std::size_t positions() const { return positions_; }
    // The position (1-based) of the first call of `op` in the learned
    // journal, or 0 if there is none.
    std::size_t positionOf(simhost::Op op) const;
    // The operation of the call at a position (1-based) of the learned journal.
    simhost::Op opAt(std::size_t position) const;

    // Runs the positions 1..N + 1; `check(k)` runs after each, with k = N + 1
    // for the run that completes. Returns the number of runs.
    std::size_t run(const std::function<void(std::size_t k)>& check = {});

private:
    void runPosition(std::size_t k);

    simhost::Host& host_;
    std::function<void()> prepare_;
    std::function<void()> operation_;
    std::vector<simhost::Call> learned_;
    std::size_t positions_ = 0;
};

} // namespace testsupport
