// The worker pool: results in the stream's order whatever the number of
// workers and their size, never too far ahead of the stream, a dead
// worker's job alone lost, a stop's results, and no worker or descriptor
// left behind.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#ifndef _WIN32
# include <dirent.h>
# include <sys/mman.h>
# include <sys/wait.h>
# include <unistd.h>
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

// How the results are taken: copied out of the workers' rings; delivered
// from there and copied as they are; or delivered from there and copied
// only when the pool next calls `waiting`, as the pool lets.
enum class Taken { Copied, InPlace, Kept };
constexpr Taken kTaken[] = {Taken::Copied, Taken::InPlace, Taken::Kept};

// Runs the pool over `count` items named "0", "1", ...; each seventh is
// known ("k" and its name), and one call of next() in 50 has nothing yet
// when `hesitant`. Checks that no more items are taken than
// the bound lets, and that no result is left kept in place when the pool
// returns.
std::vector<Delivered> run(unsigned workers, std::size_t count, bool hesitant,
                           const std::function<std::string(const std::string&)>& job,
                           Taken taken_ = Taken::Copied) {
    std::vector<Delivered> delivered;
    std::vector<std::size_t> kept; // in `delivered`, still in place
    std::size_t taken = 0;
    std::size_t calls = 0;
    PoolOptions options;
    options.workers = workers;
    options.inPlace = taken_ != Taken::Copied;
    options.keepInPlace = taken_ == Taken::Kept;
    const auto copy = [&](JobResult& result) {
        result.payload = std::string(*result.inPlace);
        result.inPlace.reset();
    };
    options.waiting = [&] {
        for (const std::size_t i : kept) {
            copy(delivered[i].result);
        }
        kept.clear();
    };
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
            if (result.inPlace && taken_ == Taken::Kept) {
                kept.push_back(delivered.size());
            } else if (result.inPlace) {
                copy(result);
            }
            delivered.push_back({index, item.input, item.known.has_value(), std::move(result)});
        });
    EXPECT_TRUE(kept.empty()) << "results left in place";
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

// A result of `size` bytes that names its item all along, so that a byte
// out of place shows.
std::string sized(const std::string& input, std::size_t size) {
    std::string result;
    while (result.size() < size) {
        result += input + ",";
    }
    result.resize(size);
    return result;
}

// From nothing to larger than a worker's ring of results, and around it.
constexpr std::size_t kSizes[] = {0, 3, 70'000, 1'500'000, 400'000, 5'000, 530'000, 1};
constexpr std::size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];

std::string large(const std::string& input) {
    return sized(input, kSizes[std::stoul(input) % kSizeCount]);
}

TEST(Workers, DeliversEveryItemInOrderWhateverTheWorkers) {
    for (const unsigned workers : {1U, 3U, 8U}) {
        for (const bool hesitant : {false, true}) {
            for (const Taken how : kTaken) {
                const std::vector<Delivered> got = run(workers, 2000, hesitant, slowSecond, how);
                ASSERT_EQ(got.size(), 2000U) << workers << " workers";
                for (std::size_t i = 0; i < got.size(); ++i) {
                    const std::string name = std::to_string(i);
                    ASSERT_EQ(got[i].index, i);
                    ASSERT_EQ(got[i].input, name);
                    ASSERT_EQ(got[i].known, i % 7 == 0);
                    ASSERT_FALSE(got[i].result.died);
                    ASSERT_EQ(got[i].result.payload, (i % 7 == 0 ? "k" : "r") + name)
                        << workers << " workers, taken " << static_cast<int>(how);
                }
            }
        }
    }
}

TEST(Workers, LargeResultsPassWhole) {
    for (const unsigned workers : {1U, 3U, 8U}) {
        for (const Taken how : kTaken) {
            const std::vector<Delivered> got = run(workers, 100, false, large, how);
            ASSERT_EQ(got.size(), 100U) << workers << " workers";
            for (std::size_t i = 0; i < got.size(); ++i) {
                const std::string name = std::to_string(i);
                ASSERT_EQ(got[i].input, name);
                ASSERT_FALSE(got[i].result.died);
                // Not ASSERT_EQ: a mismatch of megabytes would be printed whole.
                ASSERT_TRUE(got[i].result.payload == (i % 7 == 0 ? "k" + name : large(name)))
                    << workers << " workers, taken " << static_cast<int>(how) << ", item " << i
                    << ": " << got[i].result.payload.size() << " bytes";
            }
        }
    }
}

// A job that writes into the room of its worker's last result gets it
// empty, around the ring and past the room a worker keeps.
TEST(Workers, AResultWrittenIntoTheLastOnesRoomComesEmpty) {
    for (const unsigned workers : {1U, 3U}) {
        std::vector<std::string> got;
        std::size_t taken = 0;
        PoolOptions options;
        options.workers = workers;
        runJobs(
            [&](Job& item) {
                if (taken == 100) {
                    return Next::End;
                }
                item.input = std::to_string(taken++);
                return Next::Item;
            },
            options, accelprops::JobInto([](const std::string& input, std::string& result) {
                result += result.empty() ? large(input) : "not empty";
            }),
            [&](std::size_t, Job&&, JobResult&& result) { got.push_back(result.payload); });
        ASSERT_EQ(got.size(), 100U);
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_TRUE(got[i] == large(std::to_string(i))) << workers << " workers, item " << i;
        }
    }
}

#ifndef _WIN32

// How many times each item ran, counted by the workers in memory they share
// with the test.
class RunCounts {
public:
    explicit RunCounts(std::size_t items)
        : bytes_(items * sizeof(std::atomic<unsigned>)),
          memory_(
              ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)) {
        if (memory_ == MAP_FAILED) {
            throw std::runtime_error("mmap");
        }
        for (std::size_t i = 0; i < items; ++i) {
            new (&counts()[i]) std::atomic<unsigned>(0);
        }
    }
    RunCounts(const RunCounts&) = delete;
    RunCounts& operator=(const RunCounts&) = delete;
    ~RunCounts() { ::munmap(memory_, bytes_); }
    void ran(const std::string& input) { ++counts()[std::stoul(input)]; }
    unsigned of(std::size_t item) const { return counts()[item].load(); }

private:
    std::atomic<unsigned>* counts() const { return static_cast<std::atomic<unsigned>*>(memory_); }
    std::size_t bytes_;
    void* memory_;
};

// The descriptors this process has open.
std::size_t openDescriptors() {
    std::size_t count = 0;
# ifdef __linux__
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr) {
            ++count;
        }
        ::closedir(dir);
    }
# endif
    return count;
}

// Before it waits, the pool lets the caller write out what it was given:
// the second job, in the one worker, ends only once the caller is told of
// the first result while waiting for it.
TEST(Workers, TheCallerIsToldBeforeThePoolWaits) {
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    std::size_t taken = 0;
    std::size_t delivered = 0;
    PoolOptions options;
    options.waiting = [&] {
        if (delivered == 1) {
            EXPECT_EQ(::write(told[1], "x", 1), 1);
        }
    };
    runJobs(
        [&](Job& item) {
            if (taken == 3) {
                return Next::End;
            }
            item.input = std::to_string(taken++);
            return Next::Item;
        },
        options,
        [&](const std::string& input) {
            char byte = 0;
            if (input == "1" && ::read(told[0], &byte, 1) != 1) {
                std::abort();
            }
            return echo(input);
        },
        [&](std::size_t, Job&&, JobResult&& result) {
            EXPECT_FALSE(result.died);
            ++delivered;
        });
    EXPECT_EQ(delivered, 3U);
    ::close(told[0]);
    ::close(told[1]);
}

// A job that kills its worker loses that job alone: the results its worker
// had finished and not yet told the pool of stand (they run once), also
// when taken or kept where the worker put them, which its replacement then
// writes over; and the jobs sent to it behind the lost one run in another
// worker.
TEST(Workers, ADeadWorkersJobAloneIsLost) {
    for (const auto& [workers, how] :
         {std::pair{1U, Taken::Copied}, std::pair{1U, Taken::InPlace}, std::pair{1U, Taken::Kept},
          std::pair{3U, Taken::Copied}, std::pair{3U, Taken::Kept}}) {
        const std::size_t descriptors = openDescriptors();
        RunCounts counts(40);
        const auto job = [&](const std::string& input) {
            counts.ran(input);
            if (input == "9" || input == "10" || input == "25") {
                std::raise(SIGKILL);
            }
            return echo(input);
        };
        const std::vector<Delivered> got = run(workers, 40, false, job, how);
        ASSERT_EQ(got.size(), 40U);
        for (std::size_t i = 0; i < got.size(); ++i) {
            const bool lost = i == 9 || i == 10 || i == 25;
            EXPECT_EQ(got[i].index, i);
            EXPECT_EQ(got[i].result.died, lost) << i;
            EXPECT_EQ(got[i].result.death, lost ? "killed by signal 9 (Killed)" : "") << i;
            EXPECT_EQ(got[i].result.payload, lost ? "" : (i % 7 == 0 ? "k" : "r") + got[i].input);
            EXPECT_EQ(counts.of(i), i % 7 == 0 ? 0U : 1U) << workers << " workers, item " << i;
        }
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a worker was left behind";
        EXPECT_EQ(openDescriptors(), descriptors) << "a descriptor was left open";
    }
}

// A stop delivers the results finished before it, in order, though their
// worker then runs a job that does not end, and ends that worker.
TEST(Workers, AStopDeliversWhatFinishedBeforeIt) {
    for (const unsigned workers : {1U, 3U}) {
        const std::size_t descriptors = openDescriptors();
        volatile std::sig_atomic_t stop = 0;
        PoolOptions options;
        options.workers = workers;
        options.stop = &stop;
        std::size_t taken = 0;
        std::vector<std::string> delivered;
        const std::size_t count = runJobs(
            [&](Job& item) {
                item.input = std::to_string(taken++);
                return Next::Item;
            },
            options,
            [](const std::string& input) {
                while (input == "5") {
                    ::pause();
                }
                return echo(input);
            },
            [&](std::size_t index, Job&&, JobResult&& result) {
                EXPECT_EQ(index, delivered.size());
                delivered.push_back(result.payload);
                if (index == 4) {
                    stop = 1;
                }
            });
        EXPECT_EQ(count, 5U) << workers << " workers";
        EXPECT_THAT(delivered, testing::ElementsAre("r0", "r1", "r2", "r3", "r4"));
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a worker was left behind";
        EXPECT_EQ(openDescriptors(), descriptors) << "a descriptor was left open";
    }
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
