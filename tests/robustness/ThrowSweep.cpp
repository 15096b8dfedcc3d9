// The sweep that makes each fault position of an operation throw in turn.
#include "ThrowSweep.h"

#include <algorithm>
#include <exception>
#include <new>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/HostTest.h"

namespace simhost {
// Shows calls as the journal's text in gtest's messages.
void PrintTo(const Call& call, std::ostream* os) { *os << call.text(); }
} // namespace simhost

namespace testsupport {
namespace {

// An exception of no standard type, so that a catch of std::exception
// anywhere on the way cannot pass it on unnoticed.
struct OpaqueFailure {
    std::size_t position;
};

enum class Kind { None, Host, BadAlloc, Opaque, Other };

// The failure thrown at position k: the three kinds take turns.
std::exception_ptr failureFor(std::size_t k) {
    switch (k % 3) {
    case 0:
        return std::make_exception_ptr(HostFailure("host failure at " + std::to_string(k)));
    case 1:
        return std::make_exception_ptr(std::bad_alloc());
    default:
        return std::make_exception_ptr(OpaqueFailure{k});
    }
}

Kind expectedKind(std::size_t k) {
    switch (k % 3) {
    case 0:
        return Kind::Host;
    case 1:
        return Kind::BadAlloc;
    default:
        return Kind::Opaque;
    }
}

struct Outcome {
    Kind kind = Kind::None;
    std::string message;
    std::size_t position = 0;
};

Outcome runCatching(const std::function<void()>& operation) {
    Outcome out;
    try {
        operation();
    } catch (const HostFailure& e) {
        out.kind = Kind::Host;
        out.message = e.what();
    } catch (const std::bad_alloc& e) {
        out.kind = Kind::BadAlloc;
        out.message = e.what();
    } catch (const OpaqueFailure& e) {
        out.kind = Kind::Opaque;
        out.position = e.position;
    } catch (...) {
        out.kind = Kind::Other;
    }
    return out;
}

// Index in `calls` of the k-th fault position, or calls.size().
std::size_t indexOfPosition(const std::vector<simhost::Call>& calls, std::size_t k) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].position == k) {
            return i;
        }
    }
    return calls.size();
}

} // namespace

ThrowSweep::ThrowSweep(simhost::Host& host, std::function<void()> prepare,
                       std::function<void()> operation)
    : host_(host), prepare_(std::move(prepare)), operation_(std::move(operation)) {
    host_.clearFaults();
    if (prepare_) {
        prepare_();
    }
    host_.clearJournal();
    operation_();
    learned_ = host_.journal();
    for (const simhost::Call& call : learned_) {
        positions_ = std::max(positions_, call.position);
    }
    expectBaselineRefs(host_);
}

std::size_t ThrowSweep::positionOf(simhost::Op op) const {
    for (const simhost::Call& call : learned_) {
        if (call.position != 0 && call.op == op) {
            return call.position;
        }
    }
    return 0;
}

simhost::Op ThrowSweep::opAt(std::size_t position) const {
    return learned_.at(indexOfPosition(learned_, position)).op;
}

std::size_t ThrowSweep::run(const std::function<void(std::size_t k)>& check) {
    for (std::size_t k = 1; k <= positions_ + 1; ++k) {
        SCOPED_TRACE("fault position " + std::to_string(k) + " of " + std::to_string(positions_));
        runPosition(k);
        expectBaselineRefs(host_);
        if (check) {
            check(k);
        }
    }
    return positions_ + 1;
}

void ThrowSweep::runPosition(std::size_t k) {
    host_.clearFaults();
    if (prepare_) {
        prepare_();
    }
    host_.clearJournal();
    host_.failAt(k, failureFor(k));
    const Outcome outcome = runCatching(operation_);
    const bool fired = host_.faultFired();
    host_.clearFaults();
    const std::vector<simhost::Call> calls = host_.journal();

    if (k > positions_) {
        EXPECT_FALSE(fired) << "the sweep did not reach every fault position";
        EXPECT_EQ(static_cast<int>(outcome.kind), static_cast<int>(Kind::None));
        EXPECT_EQ(calls, learned_);
        return;
    }
    EXPECT_TRUE(fired);
    EXPECT_EQ(static_cast<int>(outcome.kind), static_cast<int>(expectedKind(k)))
        << "the exception was lost or replaced";
    if (outcome.kind == Kind::Host) {
        EXPECT_EQ(outcome.message, "host failure at " + std::to_string(k));
    }
    if (outcome.kind == Kind::Opaque) {
        EXPECT_EQ(outcome.position, k);
    }
    // Up to the failing call the run is the one without a fault; after it
    // come nothing but releases.
    const std::size_t failing = indexOfPosition(learned_, k);
    ASSERT_LT(failing, calls.size()) << "the run stopped before the failing position";
    for (std::size_t i = 0; i <= failing; ++i) {
        ASSERT_EQ(calls[i], learned_[i]) << "call " << i;
    }
    for (std::size_t i = failing + 1; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].op, simhost::Op::Release)
            << "after the failing call: " << calls[i].text();
    }
}

} // namespace testsupport
