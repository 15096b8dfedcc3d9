// The summary: the paths, the pool of workers, the tally and its formats.
#include "commands/Summary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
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

// What a worker renders of each machine beside its counts: its JSON line,
// or its page in a site (the full explanations are here, not in the tally).
enum class Rendered { Nothing, Line, Page };

// One profile, in a worker: read and run as a single run would.
std::string runMachine(const std::string& path, Rendered rendered) {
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
        if (rendered == Rendered::Line) {
            machine.line = unranLine(path, machine);
        } else if (rendered == Rendered::Page) {
            machine.page = unranPage(path, MachineLists::endList(machine.ending), machine.message);
        }
        return serialize(machine);
    }
    const RunInfo info{path, profile->description, ACCEL_PROPS_VERSION};
    const Outcome outcome = runFiller(
        std::move(*profile), rendered == Rendered::Nothing ? Detail::Values : Detail::Entries);
    machine = machineOf(outcome);
    if (rendered == Rendered::Line) {
        machine.line = machineLine(path, machine, outcome);
    } else if (rendered == Rendered::Page) {
        machine.page = machinePage(info, outcome);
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

// The one line of progress on a terminal, once the run has taken a second.
class Progress {
public:
    Progress(std::ostream& err, std::size_t total)
        : err_(err), total_(total), enabled_(stderrIsTerminal()), start_(Clock::now()),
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
        err_ << "\raccel-props: " << count << "/" << total_ << " profiles, "
             << static_cast<std::size_t>(static_cast<double>(count) / seconds) << "/s\x1b[K"
             << std::flush;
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
    std::size_t total_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point last_;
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

// The summary once its options are checked: the paths, the pool, the tally
// and its format.
int summarize(std::ostream& out, std::ostream& err, const SummaryOptions& options) {
    const ProfileList list = profilePaths(options);
    const std::vector<std::string>& paths = list.paths;
    const bool lines = options.format == Format::JsonLines;
    const Rendered rendered = lines            ? Rendered::Line
                              : options.output ? Rendered::Page
                                               : Rendered::Nothing;
    std::optional<SummarySite> site;
    if (options.output) {
        site.emplace(*options.output, std::max(paths.size(), list.skipped.size()));
    }
    Tally tally;
    tally.total = paths.size();
    for (const std::string& path : paths) {
        tally.name(path);
    }
    for (const Skipped& skipped : list.skipped) {
        tally.name(skipped.path);
        if (lines) {
            out << skippedLine(skipped) << "\n";
        }
        if (site) {
            site->skip(skipped);
        }
        tally.skip(skipped);
    }
    const bool listingCut = interrupted();
    // The workers start from this process's state: nothing may wait in its buffers.
    out.flush();
    err.flush();
    std::fflush(nullptr);
    if (!listingCut) {
        Progress progress(err, paths.size());
        PoolOptions pool;
        pool.workers = options.jobs != 0 ? options.jobs : availableCores();
        pool.stop = interruptFlag();
        runJobs(
            paths.size(), pool, [&](std::size_t i) { return runMachine(paths[i], rendered); },
            [&](std::size_t i, JobResult&& result) {
                Machine machine;
                if (result.died) {
                    machine.ending = MachineEnd::WorkerDied;
                    machine.message = result.death;
                    machine.line = lines ? unranLine(paths[i], machine) : "";
                } else {
                    machine = deserialize(result.payload);
                }
                tally.add(paths[i], machine);
                if (site) {
                    site->add(paths[i], machine);
                }
                if (lines) {
                    out << machine.line << "\n";
                }
                progress.done(tally.read);
            });
    }
    if (site) {
        site->finish(tally);
    } else {
        printTally(out, options.format, tally);
    }
    if (interrupted()) {
        out.flush();
        if (listingCut) {
            err << "accel-props: interrupted while listing the profiles (" << tally.total
                << " found): the summary covers none\n";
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
