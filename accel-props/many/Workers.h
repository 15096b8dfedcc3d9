// A pool of worker processes that runs one job per index and hands the
// results back in index order. Processes, not threads: each job runs the
// filler against the simulated host, a process-wide singleton. On Windows
// the jobs run one after another in the calling process.
#pragma once

#include <csignal>
#include <cstddef>
#include <functional>
#include <string>

namespace accelprops {

// What became of one job.
struct JobResult {
    bool died = false;   // the worker died during the job; `payload` is empty
    std::string payload; // what the job returned
    std::string death;   // died: e.g. "killed by signal 9 (Killed)"
};

struct PoolOptions {
    unsigned workers = 1; // at least one
    // Set (by a signal handler) to stop early: the jobs not yet delivered
    // are dropped, within about 100 ms.
    const volatile std::sig_atomic_t* stop = nullptr;
};

// Runs job(i) for each i in [0, count), in worker processes that each take
// the next index in turn, and calls deliver(i, result) in the calling
// process for i = 0, 1, ... in order. A worker that dies is replaced; its
// job is delivered as died. Returns how many jobs were delivered.
std::size_t runJobs(std::size_t count, const PoolOptions& options,
                    const std::function<std::string(std::size_t)>& job,
                    const std::function<void(std::size_t, JobResult&&)>& deliver);

// The processors this process may run on: the default number of workers.
unsigned availableCores();

} // namespace accelprops
