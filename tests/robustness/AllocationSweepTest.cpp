// An allocation failure at every allocation of appendParams and of the
// helper queries: for k = 1, 2, ... the k-th allocation on the calling
// thread throws std::bad_alloc, until a call completes without one.
//
// The host is quiet, so that it allocates nothing of its own that outlives
// a call and every block a call leaves behind must be one of the map's new
// entries.
#include <array>
#include <cstdio>
#include <functional>
#include <new>
#include <string>

#include "App/AccelerationHelper/AccelerationHelper.h"
#include "CodecQueries.h"
#include "HostStates.h"
#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "host/CoreManager.h"
#include "support/Allocations.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
using namespace Zorvel::App::AccelerationHelper;
using simhost::Op;
using Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller;
using PolicyPtr = boost::intrusive_ptr<Zorvel::Proc::IPolicyEx>;

struct Attempt {
    bool badAlloc = false;
    bool otherException = false;
    bool failed = false; // the armed allocation failed
    std::ptrdiff_t live = 0;
};

// Runs `operation` with the k-th allocation failing; counts only the
// operation's own allocations.
Attempt runFailingAt(std::size_t k, const std::function<void()>& operation) {
    Attempt run;
    allocations::Scope scope;
    allocations::failAt(k);
    try {
        operation();
    } catch (const std::bad_alloc&) {
        run.badAlloc = true;
    } catch (...) {
        run.otherException = true;
    }
    run.failed = allocations::failed();
    allocations::failAt(0);
    run.live = scope.counts().live();
    return run;
}

class AllocationSweep : public HostTest {
protected:
    std::size_t points = 0;

    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "a replaced operator new of the test program does not reach the "
                        "allocations made inside the plug-in and host DLLs";
#endif
        HostTest::SetUp();
    }

    void load(const HostState& state) {
        core = state.core;
        apply();
        host.setQuiet(true);
    }

    // Sweeps k = 1, 2, ... until the operation completes; `check(run, k)`
    // sees every run. Returns the number of allocations that were failed.
    std::size_t sweep(const std::function<void()>& prepare, const std::function<void()>& operation,
                      const std::function<void(const Attempt&, std::size_t)>& check) {
        for (std::size_t k = 1;; ++k) {
            SCOPED_TRACE("allocation " + std::to_string(k));
            prepare();
            const Attempt run = runFailingAt(k, operation);
            EXPECT_FALSE(run.otherException) << "bad_alloc was replaced by another exception";
            EXPECT_EQ(run.badAlloc, run.failed) << "bad_alloc was swallowed";
            expectBaselineRefs(host);
            check(run, k);
            if (!run.failed || ::testing::Test::HasFatalFailure() || k > 100000) {
                points += k - 1;
                return k - 1;
            }
        }
    }
};

// The map after each failure is the map before the call plus the first j
// properties in writing order, j never shrinking as k grows; the host calls
// made so far tell which steps were reached.
TEST_F(AllocationSweep, FillerAtEveryAllocation) {
    AcceleratorsPropertiesFiller filler;
    std::size_t states = 0;
    for (const HostState& state : hostStates()) {
        SCOPED_TRACE(state.name);
        load(state);
        ++states;
        const Params before = mapBeforeTheCall();
        const Params complete = withFirstProperties(before, state.properties, 8);

        // The calls of a complete run, and how many factory fetches the
        // availability and listing queries make.
        Params params = before;
        host.resetCounts();
        filler.appendParams(params);
        ASSERT_EQ(params, complete);
        std::array<std::size_t, simhost::kOpCount> full{};
        for (std::size_t op = 0; op < simhost::kOpCount; ++op) {
            full[op] = host.count(static_cast<Op>(op));
        }
        const std::size_t stepsOneAndTwoFetches =
            full[static_cast<std::size_t>(Op::GetCodecFactory)] - 4;

        std::size_t lastWritten = 0;
        const std::size_t swept = sweep(
            [&] {
                params = before;
                host.resetCounts();
            },
            [&] { filler.appendParams(params); },
            [&](const Attempt& run, std::size_t) {
                std::size_t written = 9;
                for (std::size_t j = 0; j <= 8; ++j) {
                    if (params == withFirstProperties(before, complete, j)) {
                        written = j;
                    }
                }
                ASSERT_LE(written, 8u) << "not a state that a failure can leave";
                EXPECT_GE(written, lastWritten);
                lastWritten = written;
                // Every block left is a new entry of the map.
                EXPECT_EQ(run.live, static_cast<std::ptrdiff_t>(params.size() - before.size()))
                    << "leak";
                const std::size_t policyFetches = host.count(Op::GetEncoderPolicy);
                if (written >= 1) {
                    EXPECT_GE(host.count(Op::GetCodecFactory), stepsOneAndTwoFetches);
                }
                if (written <= 3) {
                    EXPECT_EQ(policyFetches, 0u) << "policies fetched before properties 1 to 4";
                }
                if (policyFetches != 0) {
                    EXPECT_GE(written, 4u);
                }
                if (written >= 5) {
                    for (std::size_t op = 0; op < simhost::kOpCount; ++op) {
                        EXPECT_EQ(host.count(static_cast<Op>(op)), full[op])
                            << simhost::opName(static_cast<Op>(op));
                    }
                }
                if (!run.failed) {
                    EXPECT_EQ(params, complete);
                }
            });
        EXPECT_GT(swept, 0u);
    }
    std::printf("appendParams: %zu host states, %zu allocation points\n", states, points);
}

// Each query with allocations that are its own and the host's: no leak at
// all, every reference back.
TEST_F(AllocationSweep, HelperQueriesAtEveryAllocation) {
    auto noLeak = [](const Attempt& run, std::size_t) { EXPECT_EQ(run.live, 0) << "leak"; };
    for (const HostState& state : hostStates()) {
        SCOPED_TRACE(state.name);
        load(state);
        for (const Accelerator& a : kAccelerators) {
            SCOPED_TRACE(a.prefix);
            for (const auto& q : codecQueries()) {
                SCOPED_TRACE(q.name);
                sweep([] {}, [&] { q.query(a.type); }, noLeak);
            }
            SCOPED_TRACE("IsAcceleratorEnabled");
            PolicyPtr encoder;
            PolicyPtr decoder;
            sweep(
                [&] {
                    encoder = Zorvel::Core::CoreManager::Instance().GetEncoderPolicy();
                    decoder = Zorvel::Core::CoreManager::Instance().GetDecoderPolicy();
                },
                [&] { IsAcceleratorEnabled(a.type, std::move(encoder), std::move(decoder)); },
                noLeak);
        }
    }
    std::printf("helper queries: %zu allocation points\n", points);
}

// The vendor queries, logging included, allocate nothing once glog has set
// itself up on the thread: no allocation failure can reach them.
TEST_F(AllocationSweep, VendorQueriesAllocateNothing) {
    host.setQuiet(true);
    for (const bool initialized : {true, false}) {
        simhost::Nvidia nvidia;
        nvidia.initialized = initialized;
        host.setNvidia(nvidia);
        simhost::Amf amf;
        amf.initialized = initialized;
        host.setAmf(amf);
        for (auto query : {IsAcceleratorDisabledByDriver, IsAcceleratorUpdateNeeded,
                           IsAcceleratorSupportImprovable}) {
            for (const Accelerator& a : kAccelerators) {
                query(a.type); // glog's first record on a thread sets up its buffers
                EXPECT_EQ(sweep([] {}, [&] { query(a.type); },
                                [](const Attempt& run, std::size_t) { EXPECT_EQ(run.live, 0); }),
                          0u);
            }
        }
    }
}

} // namespace
