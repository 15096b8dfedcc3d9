// The worker pool: results in the stream's order whatever the number of
// workers, never too far ahead of the stream, a dead worker's job alone
// lost, and no worker left behind.
#include <chrono>
#include <csignal>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#ifndef _WIN32
# include <sys/wait.h>
#endif

#include "many/Workers.h"

namespace {

using accelprops::Job;
using accelprops::JobResult;
using accelprops::kAheadPerWorker;
using accelprops::Next;
using accelprops::PoolOptions;
using accelprops::runJobs;

struct Delivered {
    std::size_t index;
    std::string input;
    bool known;
    JobResult result;
};

// Runs the pool over `count` items named "0", "1", ...; each seventh is
// known ("k" and its name), and one call of next() in 50 has nothing yet
// when `hesitant`. Checks that no more items are taken than
// the bound lets.
std::vector<Delivered> run(unsigned workers, std::size_t count, bool hesitant,
                           const std::function<std::string(const std::string&)>& job) {
    std::vector<Delivered> delivered;
    std::size_t taken = 0;
    std::size_t calls = 0;
    PoolOptions options;
    options.workers = workers;
    runJobs(
        [&](Job& item) {
            if (taken == count) {
                return Next::End;
            }
            if (hesitant && ++calls % 50 == 0) {
                return Next::NotYet;
            }
            EXPECT_LE(taken - delivered.size(), kAheadPerWorker * workers);
            item.input = std::to_string(taken);
            if (taken % 7 == 0) {
                item.known = "k" + item.input;
            }
            ++taken;
            return Next::Item;
        },
        options, job,
        [&](std::size_t index, Job&& item, JobResult&& result) {
            delivered.push_back({index, item.input, item.known.has_value(), std::move(result)});
        });
    return delivered;
}

std::string echo(const std::string& input) { return "r" + input; }

// The second item is slow: the others go on past it, as far as the bound.
std::string slowSecond(const std::string& input) {
    if (input == "1") {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return echo(input);
}

TEST(Workers, DeliversEveryItemInOrderWhateverTheWorkers) {
    for (const unsigned workers : {1U, 3U, 8U}) {
        for (const bool hesitant : {false, true}) {
            const std::vector<Delivered> got = run(workers, 2000, hesitant, slowSecond);
            ASSERT_EQ(got.size(), 2000U) << workers << " workers";
            for (std::size_t i = 0; i < got.size(); ++i) {
                const std::string name = std::to_string(i);
                ASSERT_EQ(got[i].index, i);
                ASSERT_EQ(got[i].input, name);
                ASSERT_EQ(got[i].known, i % 7 == 0);
                ASSERT_FALSE(got[i].result.died);
                ASSERT_EQ(got[i].result.payload, (i % 7 == 0 ? "k" : "r") + name) << workers;
            }
        }
    }
}

#ifndef _WIN32

// A job that kills its worker loses that job alone: those sent to the same
// worker behind it run in its replacement.
TEST(Workers, ADeadWorkersJobAloneIsLost) {
    const std::vector<Delivered> got = run(1, 40, false, [](const std::string& input) {
        if (input == "9" || input == "10") {
            std::raise(SIGKILL);
        }
        return echo(input);
    });
    ASSERT_EQ(got.size(), 40U);
    for (std::size_t i = 0; i < got.size(); ++i) {
        const bool lost = i == 9 || i == 10;
        EXPECT_EQ(got[i].result.died, lost) << i;
        EXPECT_EQ(got[i].result.death, lost ? "killed by signal 9 (Killed)" : "") << i;
        EXPECT_EQ(got[i].result.payload, lost ? "" : (i % 7 == 0 ? "k" : "r") + got[i].input);
    }
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a worker was left behind";
}

// However the pool ends, its workers end with it.
TEST(Workers, AThrowFromTheStreamEndsTheWorkers) {
    std::size_t taken = 0;
    PoolOptions options;
    options.workers = 3;
    EXPECT_THROW(runJobs(
                     [&](Job& item) {
                         if (taken == 50) {
                             throw std::runtime_error("the stream failed");
                         }
                         item.input = std::to_string(taken++);
                         return Next::Item;
                     },
                     options, echo, [](std::size_t, Job&&, JobResult&&) {}),
                 std::runtime_error);
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a worker was left behind";
}

#endif

} // namespace
