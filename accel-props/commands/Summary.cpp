// The summary: the paths, the pool of workers, the tally and its formats.
#include "commands/Summary.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/Output.h"
#include "commands/SummarySite.h"
#include "common/BadInput.h"
#include "common/DisplayText.h"
#include "common/Interrupts.h"
#include "many/Machine.h"
#include "many/MachineLists.h"
#include "many/MergeSummaries.h"
#include "many/ReadSummary.h"
#include "many/Tally.h"
#include "many/Workers.h"
#include "reading/Profile.h"
#include "render/html/MachinePage.h"
#include "render/html/SummaryPage.h"
#include "render/json/JsonText.h"
#include "render/json/MachineLine.h"
#include "render/json/SummaryJson.h"
#include "render/text/SummaryText.h"
#include "running/Run.h"

#ifdef _WIN32
# include <io.h>
#else
# include <cerrno>
# include <climits>

# include <sys/uio.h>
# include <unistd.h>
#endif

namespace accelprops {
namespace {

// What a worker renders of each machine beside its counts: its JSON line,
// or its page in a site (the full explanations are here, not in the tally).
enum class Rendered { Nothing, Line, Page };

// What a worker does with a machine's page it rendered: writes it, and
// leaves it empty if it did.
using PageWriter = std::function<void(std::string& page)>;

// The machine of a profile that could not be read, or run to its line or
// page: its line or page says how it ended.
std::string unranMachine(const std::string& path, Rendered rendered, Machine&& machine,
                         const PageWriter& writePage) {
    if (rendered == Rendered::Line) {
        machine.line = unranLine(path, machine);
    } else if (rendered == Rendered::Page) {
        machine.page = unranPage(path, MachineLists::endList(machine.ending), machine.message);
        if (writePage) {
            writePage(machine.page);
        }
    }
    return serialize(std::move(machine));
}

// One profile, in a worker: read and run as a single run would. A machine
// whose explanations or line do not fit in memory, or whose line is longer
// than kMaxLineBytes, ends as an internal error. Its line is written into
// the room of `result`, which gets the machine's bytes.
std::string runMachine(const std::string& path, Rendered rendered, std::string&& result,
                       const PageWriter& writePage = {}) {
    Machine machine;
    std::optional<Profile> profile = loadMachineProfile(path, machine);
    if (!profile) {
        return unranMachine(path, rendered, std::move(machine), writePage);
    }
    std::string failure;
    try {
        const RunInfo info{path, profile->description, ACCEL_PROPS_VERSION};
        const Outcome outcome = runFiller(
            std::move(*profile), rendered == Rendered::Nothing ? Detail::Values : Detail::Entries);
        machine = machineOf(outcome);
        if (rendered == Rendered::Line) {
            machine.line = machineLine(path, machine, outcome, std::move(result));
        } else if (rendered == Rendered::Page) {
            machine.page = machinePage(info, outcome);
            if (writePage) {
                writePage(machine.page);
            }
        }
        return serialize(std::move(machine));
    } catch (const JsonLineTooLong&) {
        failure = "its JSON line is longer than " + std::to_string(kMaxLineBytes >> 20) +
                  " MiB, the limit of a line";
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    }
    machine = Machine();
    machine.ending = MachineEnd::InternalError;
    machine.message = std::move(failure);
    machine.reasons.fill(Reason::Interrupted); // no key held, as counted
    return unranMachine(path, rendered, std::move(machine), writePage);
}

bool stderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

// The one line of progress on a terminal, once the run has taken a second:
// done, of how many once the paths are all listed, and the rate.
class Progress {
public:
    Progress(std::ostream& err, const ProfileStream& stream)
        : err_(err), stream_(stream), enabled_(stderrIsTerminal()), start_(Clock::now()),
          last_(start_) {}

    void done(std::size_t count) {
        if (!enabled_) {
            return;
        }
        const Clock::time_point now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) ||
            now - last_ < std::chrono::milliseconds(200)) {
            return;
        }
        last_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        err_ << "\raccel-props: " << count;
        if (stream_.ended()) {
            err_ << "/" << stream_.profiles();
        }
        err_ << " profiles, " << static_cast<std::size_t>(static_cast<double>(count) / seconds)
             << "/s\x1b[K" << std::flush;
        shown_ = true;
    }

    ~Progress() {
        if (shown_) {
            err_ << "\r\x1b[K" << std::flush;
        }
    }

    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    const ProfileStream& stream_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point last_;
};

// The JSON Lines held and written in large writes: a write a line cost
// the kernel more than the line's run (JSON Lines within 10 % of the json
// summary's cost). What is held goes out when the pool waits, so lines
// still come as their machines do. To standard output, a line lent from
// its worker's ring is written from there, with the others in one writev,
// and not copied first.
class HeldLines {
public:
    explicit HeldLines(std::ostream& out) : out_(out) {
#ifndef _WIN32
        direct_ = &out == &std::cout;
#endif
    }
    ~HeldLines() { flush(); }
    HeldLines(const HeldLines&) = delete;
    HeldLines& operator=(const HeldLines&) = delete;

    // `lent`: the line stays where it is until the next flush().
    void add(std::string_view line, bool lent = false) {
        if (lent && direct_) {
            pieces_.push_back({line.data(), 0, line.size()});
        } else if (line.size() >= kWrite) {
            flush();
            out_.write(line.data(), static_cast<std::streamsize>(line.size()));
            out_.put('\n');
            return;
        } else {
            if (held_.empty()) {
                held_.reserve(2 * kWrite);
            }
            if (direct_) {
                pieces_.push_back({nullptr, held_.size(), line.size() + 1});
            }
            held_ += line;
            held_ += '\n';
        }
        bytes_ += line.size() + 1;
        if (bytes_ >= kWrite) {
            flush();
        }
    }

    void flush() {
        if (bytes_ == 0) {
            return;
        }
        if (direct_) {
            writePieces();
        } else {
            out_.write(held_.data(), static_cast<std::streamsize>(held_.size()));
        }
        held_.clear();
        pieces_.clear();
        bytes_ = 0;
    }

private:
    // A line lent (at its place) or held (from `offset` in held_, with its newline).
    struct Piece {
        const char* at;
        std::size_t offset;
        std::size_t size;
    };

    void writePieces() {
#ifndef _WIN32
        // After what the stream holds; once a write failed, none more, as the stream does.
        if (!out_.flush() || std::fflush(stdout) != 0) {
            out_.setstate(std::ios::badbit);
        }
        if (!out_) {
            return;
        }
        iov_.clear();
        for (const Piece& piece : pieces_) {
            if (piece.at != nullptr) {
                iov_.push_back({const_cast<char*>(piece.at), piece.size});
                iov_.push_back({&newline_, 1});
            } else {
                iov_.push_back({held_.data() + piece.offset, piece.size});
            }
        }
# ifdef IOV_MAX
        constexpr std::size_t kMostPieces = IOV_MAX;
# else
        constexpr std::size_t kMostPieces = 16;
# endif
        std::size_t first = 0;
        while (first < iov_.size()) {
            const std::size_t count = std::min(iov_.size() - first, kMostPieces);
            const ssize_t wrote = ::writev(STDOUT_FILENO, &iov_[first], static_cast<int>(count));
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                out_.setstate(std::ios::badbit);
                return;
            }
            auto left = static_cast<std::size_t>(wrote);
            while (first < iov_.size() && left >= iov_[first].iov_len) {
                left -= iov_[first].iov_len;
                ++first;
            }
            if (left > 0) {
                iov_[first].iov_base = static_cast<char*>(iov_[first].iov_base) + left;
                iov_[first].iov_len -= left;
            }
        }
#endif
    }

    static constexpr std::size_t kWrite = std::size_t{1} << 18;
    std::ostream& out_;
    bool direct_ = false; // written to standard output's descriptor
    std::string held_;
    std::vector<Piece> pieces_; // with direct_, in their order
    std::size_t bytes_ = 0;     // held and lent
#ifndef _WIN32
    std::vector<iovec> iov_;
    char newline_ = '\n';
#endif
};

void printTally(std::ostream& out, Format format, const Tally& tally) {
    switch (format) {
    case Format::Table:
        printSummaryText(out, tally);
        break;
    case Format::Json:
        printSummaryJson(out, tally);
        break;
    case Format::JsonLines:
        break; // written line by line as the machines come
    case Format::Html:
        printSummaryPage(out, tally);
        break;
    }
}

// The summary of the shards whose JSON summaries `options.paths` names.
int printMerged(std::ostream& out, const SummaryOptions& options) {
    if (options.format == Format::JsonLines) {
        throw BadInput("summary --merge: --format jsonl cannot be merged from summaries, which "
                       "hold counts, not machines: concatenate the shards' JSON Lines instead");
    }
    if (options.paths.empty()) {
        throw BadInput("summary --merge: no summaries given");
    }
    std::vector<Shard> shards;
    for (const std::string& path : options.paths) {
        shards.push_back({path, readSummary(path)});
    }
    printTally(out, options.format, mergeShards(std::move(shards)));
    return 0;
}

// The most entries that a site's list makes room for in its range line:
// the paths are streamed, so their number is not known ahead.
constexpr std::size_t kMostListed = std::numeric_limits<std::uint32_t>::max();

// The summary once its options are checked: the paths, the pool, the tally
// and its format.
int summarize(std::ostream& out, std::ostream& err, const SummaryOptions& options) {
    ProfileStream stream(options);
    const bool lines = options.format == Format::JsonLines;
    const Rendered rendered = lines            ? Rendered::Line
                              : options.output ? Rendered::Page
                                               : Rendered::Nothing;
    std::optional<SummarySite> site;
    std::size_t pagesGiven = 0; // the number of the last page handed to a worker
    if (options.output) {
        site.emplace(*options.output, kMostListed);
    }
    Tally tally;
    // The workers start from this process's state: nothing may wait in its buffers.
    out.flush();
    err.flush();
    std::fflush(nullptr);
    {
        Progress progress(err, stream);
        HeldLines held(out);
        PoolOptions pool;
        pool.workers = options.jobs != 0 ? options.jobs : availableCores();
        pool.stop = interruptFlag();
        pool.source = stream.descriptor();
        pool.waiting = [&held] { held.flush(); };
        pool.inPlace = true;
        pool.keepInPlace = lines;
        // Each entry in its place: a profile runs in a worker, an entry the
        // walk skipped is known as it is. Every path found is named, run or not.
        // In a site, a profile's job is its page's number, a newline, and its path.
        const auto next = [&](Job& job) {
            ProfileEntry entry;
            if (!stream.next(entry)) {
                return stream.waiting() ? Next::NotYet : Next::End;
            }
            tally.name(entry.path);
            if (entry.skipped()) {
                job.input = std::move(entry.path);
                job.known = std::move(entry.why);
            } else if (site) {
                site->give(++pagesGiven);
                job.input = std::to_string(pagesGiven) + '\n' + entry.path;
            } else {
                job.input = std::move(entry.path);
            }
            return Next::Item;
        };
        const JobInto run = [&](const std::string& input, std::string& result) {
            if (!site) {
                result = runMachine(input, rendered, std::move(result));
                return;
            }
            const std::size_t newline = input.find('\n');
            const std::size_t number = std::stoul(input.substr(0, newline));
            result = runMachine(
                input.substr(newline + 1), rendered, std::move(result), [&](std::string& page) {
                    if (SummarySite::writeMachinePage(*options.output, number, page)) {
                        page.clear();
                    }
                });
        };
        runJobs(next, pool, run, [&](std::size_t, Job&& job, JobResult&& result) {
            if (site && !job.known) {
                job.input.erase(0, job.input.find('\n') + 1);
            }
            const std::string& path = job.input;
            if (job.known) {
                const Skipped skipped{path, *job.known};
                if (lines) {
                    held.add(skippedLine(skipped));
                }
                if (site) {
                    site->skip(skipped);
                }
                tally.skip(skipped);
                return;
            }
            Machine machine;
            std::string_view line; // in the machine, or where its worker put it
            if (result.died) {
                machine.ending = MachineEnd::WorkerDied;
                machine.message = result.death;
                machine.line = lines ? unranLine(path, machine) : "";
                line = machine.line;
            } else {
                machine = deserialize(result.bytes(), line);
            }
            tally.add(path, machine);
            if (site) {
                site->add(path, machine);
            }
            if (lines) {
                held.add(line, result.inPlace.has_value());
            }
            progress.done(tally.read);
        });
    }
    tally.total = stream.profiles();
    if (site) {
        site->finish(tally, pagesGiven);
    } else {
        printTally(out, options.format, tally);
    }
    if (interrupted()) {
        out.flush();
        // The listing cut short: of the profiles found so far.
        if (!stream.ended() && tally.read == 0) {
            err << "accel-props: interrupted while listing the profiles (" << tally.total
                << " found): the summary covers none\n";
        } else if (!stream.ended()) {
            err << "accel-props: interrupted while listing the profiles: the summary covers "
                << tally.read << " of the " << tally.total << " found\n";
        } else {
            err << "accel-props: interrupted: the summary covers " << tally.read << " of "
                << tally.total << " profiles\n";
        }
        return kExitInterrupted;
    }
    return 0;
}

} // namespace

int printSummary(std::ostream& out, std::ostream& err, const SummaryOptions& options) {
    if (options.merge) {
        return printMerged(out, options);
    }
    holdInterrupts();
    if (options.paths.empty() && !options.filesFrom) {
        throw BadInput("summary: no profiles given (paths or --files-from)");
    }
    if (options.output) {
        if (options.format != Format::Html) {
            throw BadInput("summary: --output writes a folder of HTML pages: it goes with "
                           "--format html");
        }
        SummarySite::check(*options.output);
    }
    try {
        return summarize(out, err, options);
    } catch (const SiteWriteError& error) {
        err << "accel-props: " << error.what() << "\n";
        return kExitWriteFailed;
    }
}

} // namespace accelprops
