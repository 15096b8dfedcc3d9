// The summary: the paths, the pool of workers, the tally and its formats.
#include "commands/Summary.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "common/BadInput.h"
#include "common/DisplayText.h"
#include "common/Interrupts.h"
#include "many/Machine.h"
#include "many/Tally.h"
#include "many/Workers.h"
#include "reading/Profile.h"
#include "render/html/SummaryPage.h"
#include "render/json/MachineLine.h"
#include "render/json/SummaryJson.h"
#include "render/text/SummaryText.h"
#include "running/Run.h"

#ifdef _WIN32
# include <io.h>
#else
# include <unistd.h>
#endif

namespace accelprops {
namespace {

// One profile, in a worker: read and run as a single run would, with its
// JSON line when `line` (the full explanations are here, not in the tally).
std::string runMachine(const std::string& path, bool line) {
    Machine machine;
    std::optional<Profile> profile;
    try {
        profile = loadProfile(path);
    } catch (const BadInput& error) {
        machine.ending = MachineEnd::BadInput;
        machine.message = oneLine(error.what());
    } catch (const std::bad_alloc&) {
        machine.ending = MachineEnd::InternalError;
        machine.message = "out of memory";
    }
    if (!profile) {
        if (line) {
            machine.line = unranLine(path, machine);
        }
        return serialize(machine);
    }
    const Outcome outcome = runFiller(std::move(*profile), line ? Detail::Entries : Detail::Values);
    machine = machineOf(outcome);
    if (line) {
        machine.line = machineLine(path, machine, outcome);
    }
    return serialize(machine);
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

} // namespace

int printSummary(std::ostream& out, std::ostream& err, const SummaryOptions& options) {
    holdInterrupts();
    if (options.paths.empty() && !options.filesFrom) {
        throw BadInput("summary: no profiles given (paths or --files-from)");
    }
    ProfileStream stream(options);
    const bool lines = options.format == Format::JsonLines;
    Tally tally;
    // The workers start from this process's state: nothing may wait in its buffers.
    out.flush();
    err.flush();
    std::fflush(nullptr);
    {
        Progress progress(err, stream);
        PoolOptions pool;
        pool.workers = options.jobs != 0 ? options.jobs : availableCores();
        pool.stop = interruptFlag();
        pool.source = stream.descriptor();
        // Each entry in its place: a profile runs in a worker, an entry the
        // walk skipped is known as it is.
        const auto next = [&](Job& job) {
            ProfileEntry entry;
            if (!stream.next(entry)) {
                return stream.waiting() ? Next::NotYet : Next::End;
            }
            job.input = std::move(entry.path);
            if (entry.skipped()) {
                job.known = std::move(entry.why);
            }
            return Next::Item;
        };
        runJobs(
            next, pool, [&](const std::string& path) { return runMachine(path, lines); },
            [&](std::size_t, Job&& job, JobResult&& result) {
                const std::string& path = job.input;
                if (job.known) {
                    const Skipped skipped{path, *job.known};
                    if (lines) {
                        out << skippedLine(skipped) << "\n";
                    }
                    tally.skip(skipped);
                    return;
                }
                Machine machine;
                if (result.died) {
                    machine.ending = MachineEnd::WorkerDied;
                    machine.message = result.death;
                    machine.line = lines ? unranLine(path, machine) : "";
                } else {
                    machine = deserialize(result.payload);
                }
                tally.add(path, machine);
                if (lines) {
                    out << machine.line << "\n";
                }
                progress.done(tally.read);
            });
    }
    tally.total = stream.profiles();
    switch (options.format) {
    case Format::Table:
        printSummaryText(out, tally);
        break;
    case Format::Json:
        printSummaryJson(out, tally);
        break;
    case Format::JsonLines:
        break; // written line by line above
    case Format::Html:
        printSummaryPage(out, tally);
        break;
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

} // namespace accelprops
