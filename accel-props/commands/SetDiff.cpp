// The set diff: both sides' paths, their merge-join, the pool of workers,
// the model and its formats.
#include "commands/SetDiff.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "commands/Diff.h"
#include "commands/Summary.h"
#include "common/BadInput.h"
#include "common/DisplayText.h"
#include "common/Interrupts.h"
#include "many/Machine.h"
#include "many/SetDiff.h"
#include "many/Workers.h"
#include "reading/PairedPaths.h"
#include "reading/Profile.h"
#include "render/html/SetDiffPage.h"
#include "render/json/SetDiffJson.h"
#include "render/text/SetDiffText.h"
#include "running/Run.h"

namespace accelprops {
namespace {

namespace fs = std::filesystem;

// One profile, in a worker: read and run as the summary's job does.
Machine runProfile(const std::string& path) {
    Machine machine;
    std::optional<Profile> profile = loadMachineProfile(path, machine);
    if (!profile) {
        return machine;
    }
    return machineOf(runFiller(std::move(*profile), Detail::Values));
}

// A job's result: per side a byte, '1' when the side ran, then the
// machine's length (a size_t: both ends are this program) and bytes.
using SideMachines = std::array<std::optional<Machine>, 2>;

std::string pairBytes(const SideMachines& machines) {
    std::string out;
    for (const std::optional<Machine>& machine : machines) {
        out += machine ? '1' : '0';
        if (machine) {
            const std::string bytes = serialize(*machine);
            const std::size_t size = bytes.size();
            out.append(reinterpret_cast<const char*>(&size), sizeof size);
            out += bytes;
        }
    }
    return out;
}

SideMachines pairOf(const std::string& in) {
    SideMachines machines;
    std::size_t at = 0;
    for (std::optional<Machine>& machine : machines) {
        if (at >= in.size()) {
            throw std::runtime_error("a pair's bytes are cut short");
        }
        if (in[at++] != '1') {
            continue;
        }
        std::size_t size = 0;
        if (in.size() - at < sizeof size) {
            throw std::runtime_error("a pair's bytes are cut short");
        }
        std::memcpy(&size, in.data() + at, sizeof size);
        at += sizeof size;
        if (in.size() - at < size) {
            throw std::runtime_error("a pair's bytes are cut short");
        }
        machine = deserialize(in.substr(at, size));
        at += size;
    }
    return machines;
}

bool isDirectory(const std::string& path) {
    std::error_code error;
    return path != "-" && fs::is_directory(fs::status(path, error));
}

// Where each side's profiles come from, once the lists given are checked.
PairedSources sourcesOf(const SetDiffOptions& options) {
    if (options.lists.size() > 2) {
        throw BadInput("diff: --files-from is given once (the profiles under both directories) "
                       "or twice (A's, then B's), not " +
                       std::to_string(options.lists.size()) + " times");
    }
    if (options.lists.size() == 2 && options.lists[0] == "-" && options.lists[1] == "-") {
        throw BadInput("diff: --files-from - is given twice: standard input holds one list");
    }
    PairedSources sources;
    sources.roots = {options.a, options.b};
    sources.lists = options.lists;
    sources.nul = options.nul;
    return sources;
}

} // namespace

bool comparesDirectories(const std::string& a, const std::string& b) {
    const bool directoryA = isDirectory(a);
    const bool directoryB = isDirectory(b);
    if (directoryA == directoryB) {
        return directoryA;
    }
    const std::string& other = directoryA ? b : a;
    std::error_code error;
    if (other != "-" && !fs::exists(fs::status(other, error))) {
        cannotRead(other,
                   error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
    }
    throw BadInput("diff: " + inQuotes(directoryA ? a : b) + " is a directory and " +
                   inQuotes(other) + " is not: give two profiles or two directories");
}

int printSetDiff(std::ostream& out, std::ostream& err, const SetDiffOptions& options) {
    holdInterrupts();
    PairedPaths paths(sourcesOf(options));
    SetDiff diff;
    diff.roots = {options.a, options.b};
    for (std::size_t s = 0; s < 2; ++s) {
        if (!options.lists.empty()) {
            diff.lists[s] = options.lists[options.lists.size() == 2 ? s : 0];
        }
    }
    // The workers start from this process's state: nothing may wait in its buffers.
    out.flush();
    err.flush();
    std::fflush(nullptr);
    const std::array<const std::string*, 2> roots = {&options.a, &options.b};
    PoolOptions pool;
    pool.workers = options.jobs != 0 ? options.jobs : availableCores();
    pool.stop = interruptFlag();
    // The pairs as the merge-join gives them, each side's share filled as
    // they come: each share is the side's summary, the same counts and the
    // same range of paths. A job's input: which sides hold the path ("10",
    // "01", "11"), then the path.
    const auto next = [&](Job& job) {
        PairedEntry entry;
        for (;;) {
            if (!paths.next(entry)) {
                pool.source = paths.descriptor();
                return paths.waiting() ? Next::NotYet : Next::End;
            }
            if (!entry.skipped()) {
                break;
            }
            Tally& side = diff.sides[entry.on[0] ? 0 : 1];
            const Skipped skipped{std::move(entry.path), std::move(entry.why)};
            side.name(skipped.path);
            side.skip(skipped);
        }
        ++diff.total;
        for (std::size_t s = 0; s < 2; ++s) {
            if (entry.on[s]) {
                ++diff.sides[s].total;
                diff.sides[s].name(entry.path);
            }
        }
        job.input = std::string{entry.on[0] ? '1' : '0', entry.on[1] ? '1' : '0'};
        job.input += entry.path;
        return Next::Item;
    };
    runJobs(
        next, pool,
        [&](const std::string& input) {
            SideMachines machines;
            const std::string path = input.substr(2);
            for (std::size_t s = 0; s < 2; ++s) {
                if (input[s] == '1') {
                    machines[s] = runProfile(underRoot(*roots[s], path));
                }
            }
            return pairBytes(machines);
        },
        [&](std::size_t, Job&& job, JobResult&& result) {
            SideMachines machines;
            if (result.died) {
                for (std::size_t s = 0; s < 2; ++s) {
                    if (job.input[s] == '1') {
                        machines[s].emplace();
                        machines[s]->ending = MachineEnd::WorkerDied;
                        machines[s]->message = result.death;
                    }
                }
            } else {
                machines = pairOf(result.payload);
            }
            diff.add(job.input.substr(2), machines[0] ? &*machines[0] : nullptr,
                     machines[1] ? &*machines[1] : nullptr);
        });
    switch (options.format) {
    case Format::Table:
    case Format::JsonLines: // not a choice of the diff
        printSetDiffText(out, diff);
        break;
    case Format::Json:
        printSetDiffJson(out, diff);
        break;
    case Format::Html:
        printSetDiffPage(out, diff);
        break;
    }
    if (interrupted()) {
        out.flush();
        // The listing cut short: of the machines found so far.
        if (!paths.ended() && diff.read == 0) {
            err << "accel-props: interrupted while listing the profiles (" << diff.total
                << " machines found): the diff covers none\n";
        } else if (!paths.ended()) {
            err << "accel-props: interrupted while listing the profiles: the diff covers "
                << diff.read << " of the " << diff.total << " machines found\n";
        } else {
            err << "accel-props: interrupted: the diff covers " << diff.read << " of " << diff.total
                << " machines\n";
        }
        return kExitInterrupted;
    }
    return diff.differ() ? kDiffDiffer : kDiffEqual;
}

} // namespace accelprops
