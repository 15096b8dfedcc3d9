// The worker pool: fork(), one pipe per worker for its results, and a
// shared counter from which each worker takes its next index.
#include "many/Workers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
# include <cerrno>

# include <poll.h>
# include <sched.h>
# include <sys/mman.h>
# ifdef __linux__
#  include <sys/prctl.h>
# endif
# include <sys/wait.h>
# include <unistd.h>
#endif

namespace accelprops {

#ifdef _WIN32

unsigned availableCores() { return std::max(1U, std::thread::hardware_concurrency()); }

std::size_t runJobs(std::size_t count, const PoolOptions& options,
                    const std::function<std::string(std::size_t)>& job,
                    const std::function<void(std::size_t, JobResult&&)>& deliver) {
    std::size_t i = 0;
    for (; i < count && (options.stop == nullptr || *options.stop == 0); ++i) {
        deliver(i, JobResult{false, job(i), {}});
    }
    return i;
}

#else

namespace {

constexpr std::size_t kIdle = std::numeric_limits<std::size_t>::max();

// What the workers share, in memory mapped into all of them: the next
// index to take, and each worker's current index (or kIdle).
struct Shared {
    std::atomic<std::size_t>* next;
    std::atomic<std::size_t>* current; // by slot
};

[[noreturn]] void systemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

// A record on a worker's pipe: index and length (8 bytes each), then the payload.
constexpr std::size_t kHeader = 2 * sizeof(std::uint64_t);

[[noreturn]] void workerLoop(const Shared& shared, std::size_t slot, std::size_t count, int fd,
                             const std::function<std::string(std::size_t)>& job) {
    std::signal(SIGINT, SIG_IGN);
# ifdef __linux__
    // A worker ends with the pool's process, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) {
        ::_exit(0);
    }
# endif
    std::string record;
    for (;;) {
        const std::size_t i = shared.next->fetch_add(1);
        if (i >= count) {
            break;
        }
        shared.current[slot].store(i);
        std::string payload;
        try {
            payload = job(i);
        } catch (...) {
            ::_exit(70);
        }
        record.resize(kHeader);
        const std::uint64_t header[2] = {i, payload.size()};
        std::memcpy(record.data(), header, kHeader);
        record += payload;
        if (!writeAll(fd, record.data(), record.size())) {
            ::_exit(71);
        }
        shared.current[slot].store(kIdle);
    }
    ::_exit(0);
}

std::string deathOf(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::strsignal(signal);
        return "killed by signal " + std::to_string(signal) +
               (name != nullptr ? std::string(" (") + name + ")" : std::string());
    }
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string buffer; // bytes read, not yet a whole record
};

} // namespace

unsigned availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

std::size_t runJobs(std::size_t count, const PoolOptions& options,
                    const std::function<std::string(std::size_t)>& job,
                    const std::function<void(std::size_t, JobResult&&)>& deliver) {
    const std::size_t slots =
        std::max<std::size_t>(1, std::min<std::size_t>(options.workers, count));
    if (count == 0) {
        return 0;
    }
    const std::size_t bytes = (slots + 1) * sizeof(std::atomic<std::size_t>);
    void* memory =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        systemError("mmap");
    }
    auto* cells = static_cast<std::atomic<std::size_t>*>(memory);
    for (std::size_t s = 0; s <= slots; ++s) {
        new (&cells[s]) std::atomic<std::size_t>(s == 0 ? 0 : kIdle);
    }
    const Shared shared{cells, cells + 1};
    std::vector<Worker> workers(slots);
    // The workers are ended and the memory unmapped however the pool ends.
    struct Cleanup {
        std::vector<Worker>& workers;
        void* memory;
        std::size_t bytes;
        ~Cleanup() {
            for (Worker& w : workers) {
                if (w.pid > 0) {
                    ::kill(w.pid, SIGKILL);
                    ::close(w.fd);
                    while (::waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
                    }
                }
            }
            ::munmap(memory, bytes);
        }
    } cleanup{workers, memory, bytes};
    const auto stopping = [&] { return options.stop != nullptr && *options.stop != 0; };

    const auto start = [&](std::size_t slot) {
        int fds[2];
        if (::pipe(fds) != 0) {
            systemError("pipe");
        }
        shared.current[slot].store(kIdle);
        const pid_t pid = ::fork();
        if (pid < 0) {
            systemError("fork");
        }
        if (pid == 0) {
            ::close(fds[0]);
            for (const Worker& other : workers) {
                if (other.fd >= 0) {
                    ::close(other.fd);
                }
            }
            workerLoop(shared, slot, count, fds[1], job);
        }
        ::close(fds[1]);
        workers[slot] = Worker{pid, fds[0], {}};
    };
    for (std::size_t s = 0; s < slots; ++s) {
        start(s);
    }

    // Results that arrived before one with a lower index: the pool hands
    // out indexes in order, so these are few.
    std::map<std::size_t, JobResult> waiting;
    std::size_t delivered = 0;
    // Delivers the results in order as far as they have arrived; once stopped,
    // only when asked to deliver what arrived before the stop.
    const auto flush = [&](bool evenStopped) {
        for (auto found = waiting.find(delivered);
             found != waiting.end() && (evenStopped || !stopping());
             found = waiting.find(delivered)) {
            JobResult result = std::move(found->second);
            waiting.erase(found);
            deliver(delivered++, std::move(result));
        }
    };
    const auto take = [&](Worker& w) {
        std::size_t at = 0;
        while (w.buffer.size() - at >= kHeader) {
            std::uint64_t header[2];
            std::memcpy(header, w.buffer.data() + at, kHeader);
            if (w.buffer.size() - at - kHeader < header[1]) {
                break;
            }
            waiting[header[0]] = JobResult{false, w.buffer.substr(at + kHeader, header[1]), {}};
            at += kHeader + header[1];
        }
        w.buffer.erase(0, at);
    };

    std::vector<pollfd> polled;
    std::vector<std::size_t> slotOf;
    char chunk[1 << 16];
    while (delivered < count && !stopping()) {
        polled.clear();
        slotOf.clear();
        for (std::size_t s = 0; s < slots; ++s) {
            if (workers[s].fd >= 0) {
                polled.push_back({workers[s].fd, POLLIN, 0});
                slotOf.push_back(s);
            }
        }
        if (polled.empty()) {
            break;
        }
        if (::poll(polled.data(), polled.size(), 100) < 0) {
            if (errno == EINTR) {
                continue;
            }
            systemError("poll");
        }
        for (std::size_t p = 0; p < polled.size(); ++p) {
            if (polled[p].revents == 0) {
                continue;
            }
            Worker& w = workers[slotOf[p]];
            const ssize_t got = ::read(w.fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got > 0) {
                w.buffer.append(chunk, static_cast<std::size_t>(got));
                take(w);
                continue;
            }
            // The worker closed its pipe: it has finished, or died.
            ::close(w.fd);
            w.fd = -1;
            int status = 0;
            while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            w.pid = -1;
            const std::size_t lost = shared.current[slotOf[p]].load();
            const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (lost < count && !clean) {
                waiting[lost] = JobResult{true, {}, deathOf(status)};
            }
            if (!clean && shared.next->load() < count && !stopping()) {
                start(slotOf[p]);
            }
        }
        flush(false);
    }
    // Stopped: the results the workers had already sent still count, so that
    // a summary cut short covers every profile finished before the stop.
    if (stopping()) {
        for (Worker& w : workers) {
            pollfd ready{w.fd, POLLIN, 0};
            while (w.fd >= 0 && ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
                const ssize_t got = ::read(w.fd, chunk, sizeof chunk);
                if (got <= 0) {
                    break;
                }
                w.buffer.append(chunk, static_cast<std::size_t>(got));
                take(w);
            }
        }
        flush(true);
    }
    // Every worker gone and indexes left over: a worker died after claiming
    // an index it had not yet marked as its own.
    for (std::size_t i = delivered; i < count && !stopping(); ++i) {
        waiting.try_emplace(i, JobResult{true, {}, "lost"});
    }
    flush(false);
    return delivered;
}

#endif

} // namespace accelprops
