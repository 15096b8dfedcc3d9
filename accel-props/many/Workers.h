// A pool of worker processes that runs the jobs of a stream and hands the
// results back in the stream's order. Processes, not threads: each job runs
// the filler against the simulated host, a process-wide singleton. On
// Windows the jobs run one after another in the calling process.
#pragma once

#include <csignal>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace accelprops {

// One item of the stream.
struct Job {
    std::string input; // what the job gets in its worker
    // Set: the item's result, known already: no worker runs it, and it is
    // delivered in its place.
    std::optional<std::string> known;
};

// What became of one job.
struct JobResult {
    bool died = false;   // the worker died during the job; `payload` is empty
    std::string payload; // what the job returned (or the item's known result)
    std::string death;   // died: e.g. "killed by signal 9 (Killed)"
    // Set (with PoolOptions::inPlace): the result's bytes where its worker
    // put them, `payload` empty; valid during the deliver() call alone.
    std::optional<std::string_view> inPlace;

    // What the job returned, in place or not.
    std::string_view bytes() const { return inPlace ? *inPlace : std::string_view(payload); }
};

// What next() gives: an item, none yet (come back once `source` is
// readable), or no more.
enum class Next { Item, NotYet, End };

struct PoolOptions {
    unsigned workers = 1; // at least one
    // Set (by a signal handler) to stop early: the items not yet delivered
    // are dropped, within about 100 ms.
    const volatile std::sig_atomic_t* stop = nullptr;
    // The descriptor that becomes readable when next(), having given
    // NotYet, may have an item; -1: none, try again within 100 ms. Read
    // after each NotYet, so that next() may change it in the caller's
    // options (a stream of two lists waits for the one it lacks).
    int source = -1;
    // Set: called once the pool has waited 10 ms for its workers or the
    // stream with nothing come, and before it waits on, so that what the
    // caller holds of the results delivered goes out during a long wait
    // (and not before each short one).
    std::function<void()> waiting;
    // Set: a result that can be delivered as soon as it comes is given as
    // JobResult::inPlace, not copied out of the memory its worker shares
    // with the pool (JSON Lines within 10 % of the json summary's cost).
    bool inPlace = false;
    // With inPlace, set: the bytes of a result delivered in place stay
    // valid after deliver() until the pool next calls `waiting`, which it
    // does before it gives back their room: when it waits (as above), when
    // such results fill half of a worker's ring, before that worker is
    // replaced, and before the pool returns or ends by an exception. The
    // caller writes them from there, not copied first (JSON Lines within
    // 10 % of the json summary's cost).
    bool keepInPlace = false;
};

// How many items the pool takes per worker ahead of the first it has not
// delivered: room for the other workers to go on past a slow job.
inline constexpr std::size_t kAheadPerWorker = 32;

// Takes the items that next(item) gives until it gives End, runs
// job(item.input) for each in worker processes, and calls
// deliver(i, item, result) in the calling process for the items in order,
// i = 0, 1, .... Takes items at most kAheadPerWorker times the workers
// ahead of the first not delivered, so memory does not grow with their
// number. A worker that dies is
// replaced: its job is delivered as died, the results it had finished
// stand, and the jobs it had been sent but had not begun go to another
// worker. A stop still delivers, in order, the results finished before it,
// even while a worker runs a job that does not end. Exceptions from next() and
// deliver() end the pool and its workers. Returns how many items were
// delivered.
std::size_t runJobs(const std::function<Next(Job&)>& next, const PoolOptions& options,
                    const std::function<std::string(const std::string&)>& job,
                    const std::function<void(std::size_t, Job&&, JobResult&&)>& deliver);

// A job that writes its result into `result`, which comes empty with the
// room of the worker's earlier result: a worker does not allocate each
// result anew (JSON Lines within 10 % of the json summary's cost).
using JobInto = std::function<void(const std::string& input, std::string& result)>;
// The same, with jobs of that kind.
std::size_t runJobs(const std::function<Next(Job&)>& next, const PoolOptions& options,
                    const JobInto& job,
                    const std::function<void(std::size_t, Job&&, JobResult&&)>& deliver);

// The processors this process may run on: the default number of workers.
unsigned availableCores();

} // namespace accelprops
