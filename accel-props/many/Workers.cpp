// The worker pool: fork(), one socket pair per worker that carries its jobs
// to it, and a channel of shared memory per worker with the index of the
// job it runs and a ring of the results it finished, told of in batches.
#include "many/Workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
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
# include <sys/socket.h>
# include <sys/wait.h>
# include <unistd.h>
#endif

namespace accelprops {

#ifdef _WIN32

unsigned availableCores() { return std::max(1U, std::thread::hardware_concurrency()); }

std::size_t runJobs(const std::function<Next(Job&)>& next, const PoolOptions& options,
                    const JobInto& job,
                    const std::function<void(std::size_t, Job&&, JobResult&&)>& deliver) {
    std::size_t i = 0;
    while (options.stop == nullptr || *options.stop == 0) {
        Job item;
        const Next got = next(item);
        if (got == Next::End) {
            break;
        }
        if (got == Next::NotYet) {
            if (options.waiting) {
                options.waiting();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        JobResult result;
        if (item.known) {
            result.payload = *item.known;
        } else {
            job(item.input, result.payload);
        }
        deliver(i++, std::move(item), std::move(result));
    }
    return i;
}

#else

namespace {

constexpr std::size_t kIdle = std::numeric_limits<std::size_t>::max();
// The jobs sent to a worker and not yet answered, and how many results it
// finishes before it tells the pool: half, so that it runs the other half
// while the pool hands it more. Results told of and jobs sent in batches:
// the summary's bound of 40 µs of processor time a profile needs them.
constexpr std::size_t kSent = 16;
constexpr std::size_t kBatch = kSent / 2;
// The bytes of a worker's ring of results; a result that does not fit in
// what is free of it goes over the socket instead. Half of it lent to the
// caller (keepInPlace) is written out at once in writes of 256 KB, which
// cost the kernel less a byte than smaller ones (JSON Lines within 10 % of
// the json summary's cost).
constexpr std::size_t kRing = std::size_t{1} << 19;
// The most room of a result that a worker keeps for the next.
constexpr std::size_t kKeptRoom = std::size_t{1} << 20;
// How long the pool waits for its workers or the stream before it lets
// the caller write out what it holds (PoolOptions::waiting).
constexpr int kHoldMs = 10;

// What a worker shares with the pool. The results it finished stay there
// when it dies, so that only the job it was running is lost.
struct Channel {
    std::atomic<std::size_t> current{kIdle};       // the index of the job it runs, or kIdle
    std::atomic<std::size_t> written{0};           // the bytes it put in the ring, ever (modulo)
    alignas(64) std::atomic<std::size_t> taken{0}; // the bytes the pool took, ever (modulo)
    alignas(64) char ring[kRing];
};
static_assert(std::atomic<std::size_t>::is_always_lock_free,
              "the channel is shared between processes");
static_assert((kRing & (kRing - 1)) == 0, "positions in the ring wrap with size_t");

[[noreturn]] void systemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A record, on a socket or in a ring: index and length (8 bytes each), then
// the bytes (the job's input, or its result). A worker's record with the
// index kTell and no bytes tells the pool to read its ring.
constexpr std::size_t kHeader = 2 * sizeof(std::uint64_t);
constexpr std::uint64_t kTell = std::numeric_limits<std::uint64_t>::max();

void appendRecord(std::string& to, std::uint64_t index, const std::string& bytes) {
    const std::uint64_t header[2] = {index, bytes.size()};
    to.append(reinterpret_cast<const char*>(header), kHeader);
    to += bytes;
}

// The whole record in `buffer` at `at`, if there is one: `at` moves past it.
bool takeRecord(const std::string& buffer, std::size_t& at, std::uint64_t& index,
                std::string& bytes) {
    if (buffer.size() - at < kHeader) {
        return false;
    }
    std::uint64_t header[2];
    std::memcpy(header, buffer.data() + at, kHeader);
    if (buffer.size() - at - kHeader < header[1]) {
        return false;
    }
    index = header[0];
    bytes.assign(buffer, at + kHeader, header[1]);
    at += kHeader + header[1];
    return true;
}

void toRing(Channel& channel, std::size_t at, const char* data, std::size_t size) {
    const std::size_t from = at % kRing;
    const std::size_t first = std::min(size, kRing - from);
    std::memcpy(channel.ring + from, data, first);
    std::memcpy(channel.ring, data + first, size - first);
}

void fromRing(const Channel& channel, std::size_t at, char* data, std::size_t size) {
    const std::size_t from = at % kRing;
    const std::size_t first = std::min(size, kRing - from);
    std::memcpy(data, channel.ring + from, first);
    std::memcpy(data + first, channel.ring, size - first);
}

// The `size` bytes from `at` appended to `to`: copied once, not zeroed
// first (JSON Lines within 10 % of the json summary's cost).
void appendFromRing(const Channel& channel, std::size_t at, std::size_t size, std::string& to) {
    const std::size_t from = at % kRing;
    const std::size_t first = std::min(size, kRing - from);
    to.reserve(to.size() + size);
    to.append(channel.ring + from, first);
    to.append(channel.ring, size - first);
}

// Puts a result in the ring if what is free of it holds the record.
bool publish(Channel& channel, std::size_t& written, std::uint64_t index,
             const std::string& payload) {
    const std::size_t size = kHeader + payload.size();
    if (kRing - (written - channel.taken.load(std::memory_order_acquire)) < size) {
        return false;
    }
    const std::uint64_t header[2] = {index, payload.size()};
    toRing(channel, written, reinterpret_cast<const char*>(header), kHeader);
    toRing(channel, written + kHeader, payload.data(), payload.size());
    written += size;
    channel.written.store(written, std::memory_order_release);
    return true;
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

// A worker: runs the jobs that come on `fd` one after another and puts
// each result in its ring, or on `fd` when the ring has no room for it,
// until the pool closes its end. It tells the pool of the results in the
// ring when it has finished kBatch of them, and when it has no job left.
[[noreturn]] void workerLoop(Channel& channel, int fd, const JobInto& job) {
    std::signal(SIGINT, SIG_IGN);
# ifdef __linux__
    // A worker ends with the pool's process, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) {
        ::_exit(0);
    }
# endif
    std::string in;
    std::size_t at = 0;
    std::string input;
    std::string payload;
    std::string record;
    std::size_t written = 0;
    std::size_t untold = 0; // the results in the ring the pool was not told of
    const auto tell = [&] {
        const std::uint64_t header[2] = {kTell, 0};
        if (!writeAll(fd, reinterpret_cast<const char*>(header), kHeader)) {
            ::_exit(71);
        }
        untold = 0;
    };
    char chunk[1 << 16];
    for (;;) {
        std::uint64_t index = 0;
        while (!takeRecord(in, at, index, input)) {
            in.erase(0, at);
            at = 0;
            // Jobs already sent go on the batch; none: the pool hears of it.
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, untold > 0 ? MSG_DONTWAIT : 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (untold > 0) {
                    tell();
                }
                continue;
            }
            if (got <= 0) {
                ::_exit(0);
            }
            in.append(chunk, static_cast<std::size_t>(got));
        }
        channel.current.store(index);
        payload.clear();
        // The room of a usual result is kept, not that of a very large one.
        if (payload.capacity() > kKeptRoom) {
            payload = std::string();
        }
        try {
            job(input, payload);
        } catch (...) {
            ::_exit(70);
        }
        channel.current.store(kIdle);
        if (publish(channel, written, index, payload)) {
            if (++untold == kBatch) {
                tell();
            }
            continue;
        }
        // The pool, woken by the record, reads the ring too.
        record.clear();
        appendRecord(record, index, payload);
        if (!writeAll(fd, record.data(), record.size())) {
            ::_exit(71);
        }
        untold = 0;
    }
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

// A record read from a worker's ring whose room the pool has not yet given
// back: one whose result is delivered from the ring, or one before it.
struct RingRecord {
    std::size_t end = 0; // its end in the ring (ever, modulo)
    bool done = false;   // copied out, or delivered
};

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string in;  // bytes read, not yet a whole record
    std::string out; // records not yet sent, from outAt on
    std::size_t outAt = 0;
    std::deque<std::size_t> sent; // the jobs sent, not yet answered, in order
    std::size_t seen = 0;         // the bytes of its ring read (ever, modulo)
    std::deque<RingRecord> kept;  // the records read whose room is not given back
};

// An item taken from the stream and not yet delivered.
struct Pending {
    Job item;
    std::optional<JobResult> result;
    // Its result is JobResult::inPlace, in the ring of this slot up to `end`.
    struct InRing {
        std::size_t slot;
        std::size_t end;
    };
    std::optional<InRing> inRing;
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

std::size_t runJobs(const std::function<Next(Job&)>& next, const PoolOptions& options,
                    const JobInto& job,
                    const std::function<void(std::size_t, Job&&, JobResult&&)>& deliver) {
    const std::size_t slots = std::max<std::size_t>(1, options.workers);
    const std::size_t bytes = slots * sizeof(Channel);
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) {
        systemError("mmap");
    }
    // By slot, what the pool shares with its worker.
    auto* channels = static_cast<Channel*>(memory);
    for (std::size_t s = 0; s < slots; ++s) {
        new (&channels[s]) Channel;
    }
    std::vector<Worker> workers(slots);
    // The results delivered in place that the caller keeps (keepInPlace),
    // by the slot of their ring and their end there.
    std::vector<std::pair<std::size_t, std::size_t>> lent;
    // The workers are ended and the memory unmapped however the pool ends,
    // once the caller has let go of the results it keeps.
    struct Cleanup {
        std::vector<Worker>& workers;
        void* memory;
        std::size_t bytes;
        const std::vector<std::pair<std::size_t, std::size_t>>& lent;
        const PoolOptions& options;
        ~Cleanup() {
            if (!lent.empty() && options.waiting) {
                try {
                    options.waiting();
                } catch (...) { // the pool's own exception is the one that stands
                }
            }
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
    } cleanup{workers, memory, bytes, lent, options};
    const auto stopping = [&] { return options.stop != nullptr && *options.stop != 0; };

    std::deque<Pending> pending; // the items from `delivered` on
    std::size_t delivered = 0;
    std::deque<std::size_t> retry; // jobs whose worker died before it began them
    bool streamEnded = false;
    bool notYet = false; // next() had no item ready

    const auto start = [&](std::size_t slot) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
            systemError("socketpair");
        }
        Channel& channel = channels[slot];
        channel.current.store(kIdle);
        channel.written.store(0);
        channel.taken.store(0);
        // Nothing may wait in the stdio buffers, which the worker would
        // hold a copy of (a replacement starts once results are written).
        std::fflush(nullptr);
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
            workerLoop(channel, fds[1], job);
        }
        ::close(fds[1]);
        workers[slot] = Worker();
        workers[slot].pid = pid;
        workers[slot].fd = fds[0];
    };
    // The worker with the fewest jobs, if one has room; an empty slot (at
    // first, or after a death) is started when it is given one.
    const auto roomiest = [&] {
        std::size_t best = slots;
        for (std::size_t s = 0; s < slots; ++s) {
            if (workers[s].sent.size() < kSent &&
                (best == slots || workers[s].sent.size() < workers[best].sent.size())) {
                best = s;
            }
        }
        return best;
    };
    const auto give = [&](std::size_t slot, std::size_t index) {
        if (workers[slot].pid < 0) {
            start(slot);
        }
        Worker& w = workers[slot];
        appendRecord(w.out, index, pending[index - delivered].item.input);
        w.sent.push_back(index);
    };
    // Gives the workers jobs while they have room: first those of a dead
    // worker, then the stream's, as far ahead as the bound lets.
    const auto fill = [&] {
        notYet = false;
        for (std::size_t slot = roomiest(); slot < slots; slot = roomiest()) {
            if (!retry.empty()) {
                give(slot, retry.front());
                retry.pop_front();
                continue;
            }
            if (streamEnded || pending.size() >= slots * kAheadPerWorker || stopping()) {
                return;
            }
            Job item;
            const Next got = next(item);
            notYet = got == Next::NotYet;
            if (got != Next::Item) {
                streamEnded = got == Next::End;
                return;
            }
            const std::size_t index = delivered + pending.size();
            if (item.known) {
                JobResult known{false, *item.known, {}, std::nullopt};
                pending.push_back({std::move(item), std::move(known), std::nullopt});
                continue;
            }
            pending.push_back({std::move(item), std::nullopt, std::nullopt});
            give(slot, index);
        }
    };
    const auto flushOut = [](Worker& w) {
        while (w.outAt < w.out.size()) {
            const ssize_t wrote = ::send(w.fd, w.out.data() + w.outAt, w.out.size() - w.outAt,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                return; // full for now, or the worker is gone (its end comes as a read)
            }
            w.outAt += static_cast<std::size_t>(wrote);
        }
        w.out.clear();
        w.outAt = 0;
    };
    // Gives back the room of a worker's ring up to the first record it
    // still needs.
    const auto giveBack = [&](std::size_t slot) {
        Worker& w = workers[slot];
        std::size_t taken = channels[slot].taken.load(std::memory_order_relaxed);
        while (!w.kept.empty() && w.kept.front().done) {
            taken = w.kept.front().end;
            w.kept.pop_front();
        }
        channels[slot].taken.store(taken, std::memory_order_release);
    };
    // The room of a result delivered in place given back.
    const auto release = [&](std::size_t slot, std::size_t end) {
        for (RingRecord& record : workers[slot].kept) {
            if (record.end == end) {
                record.done = true;
            }
        }
        giveBack(slot);
    };
    // Lets the caller write out what it holds, then takes back the room of
    // the results it kept.
    std::vector<std::size_t> lentBytes(slots, 0); // by slot
    const auto handBack = [&] {
        if (options.waiting) {
            options.waiting();
        }
        for (const auto& [slot, end] : lent) {
            release(slot, end);
        }
        lent.clear();
        std::fill(lentBytes.begin(), lentBytes.end(), 0);
    };
    // Delivers the items in order as far as their results have arrived;
    // once stopped, only when asked to deliver what arrived before the stop.
    const auto flush = [&](bool evenStopped) {
        while (!pending.empty() && pending.front().result && (evenStopped || !stopping())) {
            Pending done = std::move(pending.front());
            pending.pop_front();
            const std::size_t size = done.result->bytes().size();
            deliver(delivered++, std::move(done.item), std::move(*done.result));
            if (!done.inRing) {
                continue;
            }
            const std::size_t slot = done.inRing->slot;
            if (!options.keepInPlace) {
                release(slot, done.inRing->end);
                continue;
            }
            lent.emplace_back(slot, done.inRing->end);
            lentBytes[slot] += kHeader + size;
            if (lentBytes[slot] >= kRing / 2) {
                handBack();
            }
        }
    };
    // Whether every item before `index` has its result: one that comes now
    // is delivered before the pool reads or waits again.
    std::size_t firstMissing = 0;
    const auto deliverableNow = [&](std::size_t index) {
        firstMissing = std::max(firstMissing, delivered);
        while (firstMissing < delivered + pending.size() &&
               pending[firstMissing - delivered].result) {
            ++firstMissing;
        }
        return index <= firstMissing;
    };
    // The result of a job sent and not yet answered: an item not yet delivered.
    const auto resultOf = [&](std::size_t index) -> std::optional<JobResult>& {
        return pending[index - delivered].result;
    };
    const auto answer = [&](Worker& w, std::uint64_t index, std::string&& payload) {
        const auto answered = std::find(w.sent.begin(), w.sent.end(), index);
        if (answered != w.sent.end()) {
            w.sent.erase(answered);
            resultOf(index) = JobResult{false, std::move(payload), {}, std::nullopt};
        }
    };
    // The records on the socket (results too large for the ring, and tells).
    const auto take = [&](Worker& w) {
        std::size_t at = 0;
        std::uint64_t index = 0;
        std::string payload;
        while (takeRecord(w.in, at, index, payload)) {
            answer(w, index, std::move(payload));
        }
        w.in.erase(0, at);
    };
    // The results in a worker's ring, told of or not. One that can be
    // delivered at once is left where it is, with options.inPlace, and its
    // room given back once it is delivered; the others are copied out.
    const auto collect = [&](std::size_t slot) {
        Channel& channel = channels[slot];
        Worker& w = workers[slot];
        const std::size_t written = channel.written.load(std::memory_order_acquire);
        std::size_t at = w.seen;
        while (written - at >= kHeader) {
            std::uint64_t header[2];
            fromRing(channel, at, reinterpret_cast<char*>(header), kHeader);
            if (written - at - kHeader < header[1]) {
                break; // not a record the worker wrote
            }
            const std::size_t from = at + kHeader;
            const std::size_t size = header[1];
            at = from + size;
            const auto answered = std::find(w.sent.begin(), w.sent.end(), header[0]);
            if (answered == w.sent.end()) {
                w.kept.push_back({at, true});
                continue;
            }
            w.sent.erase(answered);
            const std::size_t index = header[0];
            if (options.inPlace && from % kRing + size <= kRing && deliverableNow(index)) {
                resultOf(index) =
                    JobResult{false, {}, {}, std::string_view(channel.ring + from % kRing, size)};
                pending[index - delivered].inRing = Pending::InRing{slot, at};
                w.kept.push_back({at, false});
                continue;
            }
            std::string payload;
            appendFromRing(channel, from, size, payload);
            resultOf(index) = JobResult{false, std::move(payload), {}, std::nullopt};
            w.kept.push_back({at, true});
        }
        w.seen = at;
        giveBack(slot);
    };
    // The results of a slot's ring still in place copied out, before a new
    // worker writes there.
    const auto copyOut = [&](std::size_t slot) {
        for (Pending& item : pending) {
            if (item.inRing && item.inRing->slot == slot) {
                item.result->payload.assign(item.result->inPlace->data(),
                                            item.result->inPlace->size());
                item.result->inPlace.reset();
                item.inRing.reset();
            }
        }
    };
    // The worker closed its end: it has died. The results in its ring stand,
    // its job is lost, and those it was sent and had not begun go to another.
    const auto ended = [&](std::size_t slot) {
        if (lentBytes[slot] > 0) {
            handBack(); // before another worker writes over them
        }
        Worker& w = workers[slot];
        ::close(w.fd);
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        collect(slot);
        copyOut(slot);
        const std::size_t lost = channels[slot].current.load();
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        for (const std::size_t index : w.sent) {
            if (index == lost && !clean) {
                resultOf(index) = JobResult{true, {}, deathOf(status), std::nullopt};
            } else {
                retry.push_back(index);
            }
        }
        std::sort(retry.begin(), retry.end());
        w = Worker{};
    };

    std::vector<pollfd> polled;
    std::vector<std::size_t> slotOf;
    char chunk[1 << 16];
    const auto receive = [&](std::size_t slot) {
        Worker& w = workers[slot];
        const ssize_t got = ::recv(w.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            w.in.append(chunk, static_cast<std::size_t>(got));
            take(w);
            return true;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        ended(slot);
        return false;
    };
    while (!stopping()) {
        // Each delivery makes room for one more item.
        for (std::size_t was = delivered + 1; was != delivered;) {
            was = delivered;
            fill();
            flush(false);
        }
        for (Worker& w : workers) {
            if (w.pid > 0 && !w.out.empty()) {
                flushOut(w);
            }
        }
        if (stopping() || (streamEnded && pending.empty())) {
            break;
        }
        polled.clear();
        slotOf.clear();
        for (std::size_t s = 0; s < slots; ++s) {
            if (workers[s].pid > 0) {
                const short out = workers[s].out.empty() ? 0 : POLLOUT;
                polled.push_back({workers[s].fd, static_cast<short>(POLLIN | out), 0});
                slotOf.push_back(s);
            }
        }
        const std::size_t busy = polled.size();
        if (busy == 0 && !pending.empty()) {
            break; // a job lost (below)
        }
        if (busy == 0 && !notYet) {
            continue; // the items taken were all known, and are delivered
        }
        if (notYet && options.source >= 0) {
            polled.push_back({options.source, POLLIN, 0});
        }
        // Interrupted: no socket is read, but the rings are. What the caller
        // holds goes out once nothing has come for kHoldMs: not before each
        // short wait for a batch, whose writes of a few lines cost the
        // kernel twice a large write's (JSON Lines within 10 % of the json
        // summary's cost).
        int ready = ::poll(polled.data(), polled.size(), options.waiting ? kHoldMs : 100);
        if (ready == 0 && options.waiting) {
            handBack();
            ready = ::poll(polled.data(), polled.size(), 100 - kHoldMs);
        }
        const bool woke = ready >= 0;
        if (!woke && errno != EINTR) {
            systemError("poll");
        }
        for (std::size_t p = 0; p < busy && woke; ++p) {
            if ((polled[p].revents & ~POLLOUT) != 0) {
                receive(slotOf[p]);
            }
        }
        // Told of or not (a worker held up by a long job tells later).
        for (std::size_t s = 0; s < slots; ++s) {
            if (workers[s].pid > 0) {
                collect(s);
            }
        }
    }
    // Stopped: the results the workers had already finished still count, so that
    // a summary cut short covers every profile finished before the stop.
    if (stopping()) {
        for (std::size_t s = 0; s < slots; ++s) {
            pollfd ready{workers[s].fd, POLLIN, 0};
            while (workers[s].pid > 0 && ::poll(&ready, 1, 0) > 0 &&
                   (ready.revents & POLLIN) != 0 && receive(s)) {
            }
            if (workers[s].pid > 0) {
                collect(s);
            }
        }
        flush(true);
        if (!lent.empty()) {
            handBack();
        }
        return delivered;
    }
    // Every worker gone with items left over: cannot happen, as a dead
    // worker's jobs go to another; delivered as lost rather than dropped.
    for (Pending& item : pending) {
        if (!item.result) {
            item.result = JobResult{true, {}, "lost", std::nullopt};
        }
    }
    flush(false);
    if (!lent.empty()) {
        handBack();
    }
    return delivered;
}

#endif

std::size_t runJobs(const std::function<Next(Job&)>& next, const PoolOptions& options,
                    const std::function<std::string(const std::string&)>& job,
                    const std::function<void(std::size_t, Job&&, JobResult&&)>& deliver) {
    return runJobs(next, options, JobInto([&job](const std::string& input, std::string& result) {
                       result = job(input);
                   }),
                   deliver);
}

} // namespace accelprops
