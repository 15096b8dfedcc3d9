// The summary: the paths, the pool of workers, the tally and its formats.
#include "many/Summary.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/BadInput.h"
#include "common/DisplayText.h"
#include "explaining/ReasonCodes.h"
#include "many/Machine.h"
#include "many/Workers.h"
#include "reading/Profile.h"
#include "render/html/ManyPages.h"
#include "render/json/JsonText.h"

#ifdef _WIN32
# include <fcntl.h>
# include <io.h>
#else
# include <unistd.h>
#endif

namespace accelprops {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// How many files each count keeps as examples, and how many of the bad
// profiles and lost workers are listed.
constexpr std::size_t kExamples = 3;
constexpr std::size_t kListed = 10;

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int /*signal*/) { interrupted = 1; }

// Why the walk leaves out an entry that is not a regular file, by what
// the entry is once its link, if any, is followed.
std::string whySkipped(const fs::file_status& status, bool link, const std::error_code& error) {
    switch (status.type()) {
    case fs::file_type::directory:
        return "a symbolic link to a directory, not followed";
    case fs::file_type::not_found:
        return link ? "a dangling symbolic link" : "gone before it was read";
    case fs::file_type::fifo:
        return "a FIFO";
    case fs::file_type::socket:
        return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
        return "a device";
    default:
        return error ? "cannot be read: " + error.message() : "not a regular file";
    }
}

void addDirectory(const std::string& directory, ProfileList& list) {
    std::vector<std::string> found;
    std::vector<Skipped> skipped;
    std::error_code error;
    fs::recursive_directory_iterator it(directory, fs::directory_options::none, error);
    for (; !error && it != fs::recursive_directory_iterator() && interrupted == 0;
         it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code linkError;
        const bool link = entry.is_symlink(linkError);
        const bool named = entry.path().extension() == ".json";
        if (!named && !link) {
            continue;
        }
        std::error_code statusError;
        const fs::file_status status = entry.status(statusError);
        if (fs::is_regular_file(status)) {
            if (named) {
                found.push_back(entry.path().generic_string());
            }
        } else if (fs::is_directory(status) ? link : named) {
            // A directory itself is walked, whatever its name.
            skipped.push_back(
                {entry.path().generic_string(), whySkipped(status, link, statusError)});
        }
    }
    if (error) {
        cannotRead(directory, error);
    }
    std::sort(found.begin(), found.end());
    list.paths.insert(list.paths.end(), std::make_move_iterator(found.begin()),
                      std::make_move_iterator(found.end()));
    std::sort(skipped.begin(), skipped.end(),
              [](const Skipped& a, const Skipped& b) { return a.path < b.path; });
    list.skipped.insert(list.skipped.end(), std::make_move_iterator(skipped.begin()),
                        std::make_move_iterator(skipped.end()));
}

// A path given: a directory is walked, a file is a profile, and anything
// else is an error on the command line (`listed`: a profile, whose reading
// fails in its turn).
void addPath(const std::string& path, bool listed, ProfileList& list) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
        addDirectory(path, list);
    } else if (listed || fs::exists(status)) {
        list.paths.push_back(path);
    } else {
        cannotRead(path,
                   error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
    }
}

// The bytes of the list; BadInput when they cannot all be read (a closed
// standard input, a directory).
std::string readList(const std::string& list) {
    const bool standardInput = list == "-";
    const std::string name = standardInput ? std::string(kStandardInputName) : list;
#ifdef _WIN32
    if (standardInput) {
        _setmode(_fileno(stdin), _O_BINARY);
    }
#endif
    errno = 0;
    std::FILE* file = standardInput ? stdin : std::fopen(list.c_str(), "rb");
    if (file == nullptr) {
        cannotRead(name, errno);
    }
    std::string text;
    std::array<char, 1 << 16> chunk{};
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        text.append(chunk.data(), got);
        if (got == chunk.size()) {
            continue;
        }
        // A read cut short by a signal (where the handler does not restart
        // it): SIGINT ends the list where it is, any other signal goes on.
        if (std::ferror(file) != 0 && errno == EINTR) {
            std::clearerr(file);
            if (interrupted == 0) {
                continue;
            }
        }
        break;
    }
    const int error = std::ferror(file) != 0 ? errno : 0;
    const bool failed = std::ferror(file) != 0;
    if (!standardInput) {
        std::fclose(file);
    }
    if (failed) {
        cannotRead(name, error);
    }
    return text;
}

// The paths of the list: one a line (a CR before the line's end is no part
// of it, as Windows writes lines), or separated by NUL bytes with `nul`.
std::vector<std::string> listedPaths(const std::string& list, bool nul) {
    const std::string text = readList(list);
    std::vector<std::string> paths;
    const char separator = nul ? '\0' : '\n';
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find(separator, from);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::size_t last = end;
        if (!nul && last > from && text[last - 1] == '\r') {
            --last;
        }
        if (last > from) {
            paths.push_back(text.substr(from, last - from));
        }
        from = end + 1;
    }
    return paths;
}

// The counts of one reason under one value of one key.
struct CodeTally {
    std::size_t count = 0;
    std::vector<std::string> examples;
};
struct ValueTally {
    std::size_t count = 0;
    std::array<CodeTally, kReasons.size()> byReason;
};
struct Listed {
    std::string file;
    std::string message;
};

// What a map holds under a key: a value the filler wrote, a value that the
// profile pre-filled and the filler left, or nothing (nullopt, never written).
struct Held {
    std::optional<std::string> value;
    bool written = false;

    // The order shown: the values written (YES, NO, the others sorted), the
    // values left in the same order, then the keys not held.
    bool operator<(const Held& other) const {
        const auto rank = [](const Held& h) {
            const int byValue = !h.value ? 3 : *h.value == "YES" ? 0 : *h.value == "NO" ? 1 : 2;
            return std::pair{h.value ? (h.written ? 0 : 1) : 2, byValue};
        };
        const auto mine = rank(*this);
        const auto theirs = rank(other);
        return mine != theirs ? mine < theirs : value < other.value;
    }
};

// What the summary keeps: counts and a few examples, whatever the number of profiles.
struct Tally {
    std::size_t total = 0;     // profiles named
    std::size_t delivered = 0; // profiles read
    std::array<std::size_t, kMachineEnds> ends{};
    std::array<std::map<Held, ValueTally>, kKeys> keys; // by key
    std::vector<Listed> badInput;
    std::vector<Listed> died;
    std::size_t skipped = 0;           // entries the walk left out
    std::vector<Listed> skippedListed; // the first of them, with why

    void add(const std::string& path, const Machine& machine) {
        ++delivered;
        ++ends[static_cast<std::size_t>(machine.ending)];
        if (machine.ending == MachineEnd::BadInput || machine.ending == MachineEnd::WorkerDied) {
            auto& list = machine.ending == MachineEnd::BadInput ? badInput : died;
            if (list.size() < kListed) {
                list.push_back({path, machine.message});
            }
            return;
        }
        for (std::size_t k = 0; k < kKeys; ++k) {
            ValueTally& value = keys[k][Held{machine.values[k], writtenFor(machine.reasons[k])}];
            ++value.count;
            CodeTally& code = value.byReason[static_cast<std::size_t>(machine.reasons[k])];
            ++code.count;
            if (code.examples.size() < kExamples) {
                code.examples.push_back(path);
            }
        }
    }
};

std::string valueShown(const Held& held) { return heldValue(held.value, held.written); }

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void printTable(std::ostream& out, const Tally& tally) {
    const auto ended = [&](MachineEnd e) { return tally.ends[static_cast<std::size_t>(e)]; };
    out << plural(tally.delivered, "profile", "profiles");
    if (tally.delivered != tally.total) {
        out << " of " << tally.total;
    }
    out << ": " << ended(MachineEnd::Completed) << " ran to the end, "
        << ended(MachineEnd::HostThrew) << " the host stopped, " << ended(MachineEnd::BadInput)
        << " bad input, " << ended(MachineEnd::InternalError) << " internal error"
        << (ended(MachineEnd::InternalError) == 1 ? "" : "s") << ", "
        << ended(MachineEnd::WorkerDied) << " lost with a worker\n";
    std::size_t codeWidth = 0;
    for (const Reason reason : kReasons) {
        codeWidth = std::max(codeWidth, reasonCode(reason).size());
    }
    for (std::size_t k = 0; k < kKeys; ++k) {
        const auto& values = tally.keys[k];
        if (values.empty()) {
            continue;
        }
        out << "\n" << keysInMapOrder()[k] << ":";
        std::size_t valueWidth = 0;
        std::size_t countWidth = 0;
        const char* separator = " ";
        for (const auto& value : values) {
            out << separator << valueShown(value.first) << " " << value.second.count;
            separator = ", ";
            valueWidth = std::max(valueWidth, valueShown(value.first).size());
            countWidth = std::max(countWidth, std::to_string(value.second.count).size());
        }
        out << "\n";
        for (const auto& value : values) {
            for (const Reason reason : kReasons) {
                const CodeTally& code = value.second.byReason[static_cast<std::size_t>(reason)];
                if (code.count == 0) {
                    continue;
                }
                out << "  " << std::left << std::setw(static_cast<int>(valueWidth + 2))
                    << valueShown(value.first) << std::setw(static_cast<int>(codeWidth + 2))
                    << reasonCode(reason) << std::right << std::setw(static_cast<int>(countWidth))
                    << code.count << "  e.g. ";
                for (std::size_t e = 0; e < code.examples.size(); ++e) {
                    out << (e == 0 ? "" : ", ") << shown(code.examples[e]);
                }
                out << "\n";
            }
        }
    }
    for (const auto& [heading, list, count] :
         {std::tuple{"bad input", &tally.badInput, ended(MachineEnd::BadInput)},
          std::tuple{"lost with a worker", &tally.died, ended(MachineEnd::WorkerDied)},
          std::tuple{"skipped by the directory walk", &tally.skippedListed, tally.skipped}}) {
        if (count == 0) {
            continue;
        }
        out << "\n"
            << heading << ": " << count
            << (count > list->size() ? ", the first " + std::to_string(list->size()) : "") << "\n";
        for (const Listed& listed : *list) {
            if (list == &tally.badInput) {
                out << "  " << listed.message << "\n";
            } else {
                out << "  " << shown(listed.file) << ": " << listed.message << "\n";
            }
        }
    }
}

ordered_json summaryJson(const Tally& tally) {
    ordered_json summary;
    summary["profiles"] = tally.total;
    summary["read"] = tally.delivered;
    ordered_json ends = ordered_json::object();
    for (std::size_t e = 0; e < kMachineEnds; ++e) {
        ends[endCode(static_cast<MachineEnd>(e))] = tally.ends[e];
    }
    summary["ends"] = std::move(ends);
    ordered_json keys = ordered_json::object();
    for (std::size_t k = 0; k < kKeys; ++k) {
        ordered_json values = ordered_json::array();
        for (const auto& [held, value] : tally.keys[k]) {
            ordered_json codes = ordered_json::object();
            for (const Reason reason : kReasons) {
                const CodeTally& code = value.byReason[static_cast<std::size_t>(reason)];
                if (code.count > 0) {
                    codes[std::string(reasonCode(reason))] = {{"count", code.count},
                                                              {"examples", code.examples}};
                }
            }
            values.push_back(
                {{"value", held.value ? ordered_json(*held.value) : ordered_json(nullptr)},
                 {"written", held.written},
                 {"count", value.count},
                 {"codes", std::move(codes)}});
        }
        keys[keysInMapOrder()[k]] = std::move(values);
    }
    summary["keys"] = std::move(keys);
    const auto listed = [](const std::vector<Listed>& list) {
        ordered_json items = ordered_json::array();
        for (const Listed& l : list) {
            items.push_back({{"file", l.file}, {"message", l.message}});
        }
        return items;
    };
    summary["badInput"] = listed(tally.badInput);
    summary["lostWithWorker"] = listed(tally.died);
    summary["skipped"] = {{"count", tally.skipped}, {"files", listed(tally.skippedListed)}};
    return summary;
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

} // namespace

void holdInterrupts() { std::signal(SIGINT, onInterrupt); }

void releaseInterrupts() {
    std::signal(SIGINT, SIG_DFL);
    if (interrupted != 0) {
        std::raise(SIGINT);
    }
}

ProfileList profilePaths(const SummaryOptions& options) {
    if (options.paths.empty() && !options.filesFrom) {
        throw BadInput("summary: no profiles given (paths or --files-from)");
    }
    ProfileList list;
    for (const std::string& path : options.paths) {
        if (path.empty()) {
            throw BadInput("a path is empty");
        }
        addPath(path, false, list);
    }
    if (options.filesFrom) {
        for (const std::string& path : listedPaths(*options.filesFrom, options.nul)) {
            addPath(path, true, list);
        }
    }
    return list;
}

int printSummary(std::ostream& out, std::ostream& err, const SummaryOptions& options) {
    holdInterrupts();
    const ProfileList list = profilePaths(options);
    const std::vector<std::string>& paths = list.paths;
    const bool lines = options.format == Format::JsonLines;
    Tally tally;
    tally.total = paths.size();
    tally.skipped = list.skipped.size();
    for (const Skipped& skipped : list.skipped) {
        if (lines) {
            out << skippedLine(skipped.path, skipped.why) << "\n";
        }
        if (tally.skippedListed.size() < kListed) {
            tally.skippedListed.push_back({skipped.path, skipped.why});
        }
    }
    const bool listingCut = interrupted != 0;
    // The workers start from this process's state: nothing may wait in its buffers.
    out.flush();
    err.flush();
    std::fflush(nullptr);
    if (!listingCut) {
        Progress progress(err, paths.size());
        PoolOptions pool;
        pool.workers = options.jobs != 0 ? options.jobs : availableCores();
        pool.stop = &interrupted;
        runJobs(
            paths.size(), pool,
            [&](std::size_t i) { return serialize(readMachine(paths[i], lines)); },
            [&](std::size_t i, JobResult&& result) {
                Machine machine;
                if (result.died) {
                    machine.ending = MachineEnd::WorkerDied;
                    machine.message = result.death;
                    machine.line = lines ? diedLine(paths[i], result.death) : "";
                } else {
                    machine = deserialize(result.payload);
                }
                tally.add(paths[i], machine);
                if (lines) {
                    out << machine.line << "\n";
                }
                progress.done(tally.delivered);
            });
    }
    if (!lines) {
        if (options.format == Format::Json) {
            out << jsonText(summaryJson(tally)) << "\n";
        } else if (options.format == Format::Html) {
            printSummaryPage(out, summaryJson(tally));
        } else {
            printTable(out, tally);
        }
    }
    if (interrupted != 0) {
        out.flush();
        if (listingCut) {
            err << "accel-props: interrupted while listing the profiles (" << tally.total
                << " found): the summary covers none\n";
        } else {
            err << "accel-props: interrupted: the summary covers " << tally.delivered << " of "
                << tally.total << " profiles\n";
        }
        return kExitInterrupted;
    }
    return 0;
}

} // namespace accelprops
