// One filler object serving many threads at once, each with its own map, on
// a quiet host (counts kept, no journal, no faults).
#include <array>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "HostStates.h"
#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
using simhost::Op;
using Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller;

// Checks that one AcceleratorsPropertiesFiller gives sixteen threads the same map as a lone call.
// For two of the host states, a single-threaded call first yields the reference map and the host
// calls it costs per operation. The threads then repeat that call on maps of their own and tally
// differences in separate array slots. The gtest comparisons of their results wait until after the
// join, so they run on one thread.
constexpr std::size_t kThreads = 16;
constexpr std::size_t kCallsPerThread = 250;

using Concurrency = HostTest;

TEST_F(Concurrency, SixteenThreadsShareOneFiller) {
    std::size_t totalCalls = 0;
    AcceleratorsPropertiesFiller filler;
    for (const HostState& state : hostStates()) {
        if (state.name != "three entries per side, some refused" && state.name != "mixed") {
            continue;
        }
        SCOPED_TRACE(state.name);
        core = state.core;
        apply();
        host.setQuiet(true);

        // The single-threaded answer and host calls of one call.
        const Params before = mapBeforeTheCall();
        Params single = before;
        filler.appendParams(single);
        ASSERT_EQ(single, withFirstProperties(before, state.properties, 8));
        std::array<std::size_t, simhost::kOpCount> perCall{};
        for (std::size_t op = 0; op < simhost::kOpCount; ++op) {
            perCall[op] = host.count(static_cast<Op>(op));
        }
        // Without this reset the reference call would be added to the threads' total below.
        host.resetCounts();

        std::atomic<std::size_t> ready{0};
        std::array<std::size_t, kThreads> mismatches{};
        std::array<Params, kThreads> lastMaps;
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // All threads start together, so that the calls overlap.
                ready.fetch_add(1);
                while (ready.load() < kThreads) {
                    std::this_thread::yield();
                }
                Params& params = lastMaps[t];
                for (std::size_t i = 0; i < kCallsPerThread; ++i) {
                    // Starting over from the original map matters: properties left by the previous
                    // round would hide a call that wrote nothing.
                    params = before;
                    filler.appendParams(params);
                    mismatches[t] += params == single ? 0U : 1U;
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }

        const std::size_t calls = kThreads * kCallsPerThread;
        totalCalls += calls;
        for (std::size_t t = 0; t < kThreads; ++t) {
            EXPECT_EQ(mismatches[t], 0u) << "thread " << t;
            EXPECT_EQ(lastMaps[t], single) << "thread " << t;
        }
        for (std::size_t op = 0; op < simhost::kOpCount; ++op) {
            // Each state gets 16 * 250 = 4000 calls, so an operation that one call makes twice
            // must be counted exactly 8000 times. A cached answer or a repeated query under
            // contention would break the equality.
            EXPECT_EQ(host.count(static_cast<Op>(op)), calls * perCall[op])
                << simhost::opName(static_cast<Op>(op));
        }
        expectBaselineRefs(host);
    }
    std::printf("%zu threads, %zu appendParams calls\n", kThreads, totalCalls);
}

} // namespace
