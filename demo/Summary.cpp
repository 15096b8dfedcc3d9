// The summary: the paths, the pool of workers, the tally and its formats.
#include "Summary.h"

#include <algorithm>
#include <array>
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

#include "BadInput.h"
#include "DisplayText.h"
#include "Machine.h"
#include "ManyPages.h"
#include "ReasonCodes.h"
#include "Workers.h"

#ifdef _WIN32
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

// Never returns, so callers need no fallback value. The text joins path and cause, as in
// "profiles: cannot be read: Permission denied", and `main` turns the exception into exit status
// 2.
[[noreturn]] void cannotRead(const std::string& path, const std::error_code& error) {
    throw BadInput(path + ": cannot be read: " + error.message());
}

// Collects the directory's files in `found` first and appends them to `paths` only once the walk
// has ended without an error, so a failed walk adds nothing.
void addDirectory(const std::string& directory, std::vector<std::string>& paths) {
    std::vector<std::string> found;
    std::error_code error;
    // Without the option that skips them, a subdirectory that may not be read is an error and ends
    // the walk.
    fs::recursive_directory_iterator it(directory, fs::directory_options::none, error);
    // A failed step also turns the iterator into the end iterator. The loop would then look
    // finished, which is why `error` is tested here and again after it.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        // An entry whose type cannot be found out, such as a dangling link, counts as not regular
        // and is passed over; it does not stop the walk. The extension is compared exactly, so
        // "a.JSON" is not taken.
        std::error_code ignored;
        if (entry.path().extension() == ".json" && entry.is_regular_file(ignored)) {
            // Forward slashes on every platform, so the sort order and the printed paths do not
            // depend on the system's separator.
            found.push_back(entry.path().generic_string());
        }
    }
    if (error) {
        cannotRead(directory, error);
    }
    // The order of a directory walk is unspecified; sorting makes runs repeatable. Only this
    // directory's files are sorted: after "z.json dir", z.json still comes before everything under
    // dir.
    std::sort(found.begin(), found.end());
    paths.insert(paths.end(), std::make_move_iterator(found.begin()),
                 std::make_move_iterator(found.end()));
}

// A path given: a directory is walked, a file is a profile, and anything
// else is an error on the command line (`listed`: a profile, whose reading
// fails in its turn).
void addPath(const std::string& path, bool listed, std::vector<std::string>& paths) {
    // The overload with an error code does not throw, so a path that cannot be examined is still
    // sorted into the cases below.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
        addDirectory(path, paths);
    } else if (listed || fs::exists(status)) {
        // A path from a list is kept even when it does not exist: it becomes one bad profile in
        // the counts and does not end the whole summary.
        paths.push_back(path);
    } else {
        // The fallback serves a status that says "not found" while leaving `error` clear, whose
        // message would otherwise describe success.
        cannotRead(path,
                   error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
    }
}

// Reads the whole list into memory, then cuts it at each separator. Empty entries are dropped, so
// a trailing or doubled separator yields no path.
std::vector<std::string> listedPaths(const std::string& list, bool nul) {
    std::string text;
    if (list == "-") {
        std::ostringstream in;
        in << std::cin.rdbuf();
        text = in.str();
    } else {
        // Binary mode keeps the bytes as they are in the file, with no translation of line ends on
        // Windows.
        std::ifstream in(list, std::ios::binary);
        if (!in) {
            cannotRead(list, std::make_error_code(std::errc::no_such_file_or_directory));
        }
        std::ostringstream read;
        // An empty file inserts nothing and sets failbit on `read`; str() is then empty, and the
        // list simply names no paths.
        read << in.rdbuf();
        text = read.str();
    }
    std::vector<std::string> paths;
    const char separator = nul ? '\0' : '\n';
    std::size_t from = 0;
    // With newlines, "a\n\nb" gives "a" from 0 to 1, an empty entry at 2 that is skipped, and "b"
    // from 3 to the end of the text, 4.
    while (from < text.size()) {
        std::size_t end = text.find(separator, from);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > from) {
            paths.push_back(text.substr(from, end - from));
        }
        // After the last entry this is one past the size, which the loop's `<` takes as the end.
        from = end + 1;
    }
    return paths;
}

// The counts of one reason under one value of one key.
struct CodeTally {
    std::size_t count = 0;
    // The first kExamples paths in delivery order. Since results arrive in index order, the
    // examples do not change with the number of workers.
    std::vector<std::string> examples;
};
struct ValueTally {
    // Equals the sum of the counts in `byReason`, because `add` raises one of them each time it
    // raises this.
    std::size_t count = 0;
    // Indexed by the numeric value of a Reason, so the enumerators must run from 0 to
    // kReasons.size() - 1 without a gap.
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
    std::array<std::size_t, kEndings> ends{};
    std::array<std::map<Held, ValueTally>, kKeys> keys; // by key
    // This list and `died` stop growing at kListed; the full numbers are in `ends`.
    std::vector<Listed> badInput;
    std::vector<Listed> died;

    void add(const std::string& path, const Machine& machine) {
        ++delivered;
        ++ends[static_cast<std::size_t>(machine.ending)];
        if (machine.ending == Ending::BadInput || machine.ending == Ending::WorkerDied) {
            auto& list = machine.ending == Ending::BadInput ? badInput : died;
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

// Zero takes the plural: "0 profiles".
std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void printTable(std::ostream& out, const Tally& tally) {
    const auto ended = [&](Ending e) { return tally.ends[static_cast<std::size_t>(e)]; };
    out << plural(tally.delivered, "profile", "profiles");
    if (tally.delivered != tally.total) {
        out << " of " << tally.total;
    }
    out << ": " << ended(Ending::Completed) << " ran to the end, " << ended(Ending::HostThrew)
        << " the host stopped, " << ended(Ending::BadInput) << " bad input, "
        << ended(Ending::InternalError) << " internal error"
        << (ended(Ending::InternalError) == 1 ? "" : "s") << ", " << ended(Ending::WorkerDied)
        << " lost with a worker\n";
    std::size_t codeWidth = 0;
    for (const Reason reason : kReasons) {
        codeWidth = std::max(codeWidth, reasonCode(reason).size());
    }
    for (std::size_t k = 0; k < kKeys; ++k) {
        const auto& values = tally.keys[k];
        if (values.empty()) {
            continue;
        }
        out << "\n" << machineKeys()[k] << ":";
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
         {std::tuple{"bad input", &tally.badInput, ended(Ending::BadInput)},
          std::tuple{"lost with a worker", &tally.died, ended(Ending::WorkerDied)}}) {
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
    for (std::size_t e = 0; e < kEndings; ++e) {
        ends[endingCode(static_cast<Ending>(e))] = tally.ends[e];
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
        keys[machineKeys()[k]] = std::move(values);
    }
    summary["keys"] = std::move(keys);
    for (const auto& [name, list] :
         {std::pair{"badInput", &tally.badInput}, std::pair{"lostWithWorker", &tally.died}}) {
        ordered_json listed = ordered_json::array();
        for (const Listed& l : *list) {
            listed.push_back({{"file", l.file}, {"message", l.message}});
        }
        summary[name] = std::move(listed);
    }
    return summary;
}

// Asks about the process's standard error itself, not about the stream that Progress is given.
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
    // Whether to show anything is settled once, here. `last_` starts equal to `start_`, so the
    // one-second wait decides when the first line appears.
    Progress(std::ostream& err, std::size_t total)
        : err_(err), total_(total), enabled_(stderrIsTerminal()), start_(Clock::now()),
          last_(start_) {}

    void done(std::size_t count) {
        if (!enabled_) {
            return;
        }
        const Clock::time_point now = Clock::now();
        // At least a second has passed beyond this test, so the division below never has a zero
        // divisor. The second limit allows five updates a second at most.
        if (now - start_ < std::chrono::seconds(1) ||
            now - last_ < std::chrono::milliseconds(200)) {
            return;
        }
        last_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        // The carriage return goes back to the start of the line, and the escape sequence clears
        // what a longer earlier text left behind. 500 profiles after 2.5 seconds show as 200/s.
        err_ << "\raccel-props: " << count << "/" << total_ << " profiles, "
             << static_cast<std::size_t>(static_cast<double>(count) / seconds) << "/s\x1b[K"
             << std::flush;
        shown_ = true;
    }

    ~Progress() {
        // Clears the line only if one was written, so short runs and redirected output get no
        // control characters.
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

// `volatile sig_atomic_t` is a type that a signal handler may write portably. The pool reads it
// through PoolOptions::stop.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int /*signal*/) { interrupted = 1; }

// SIGINT sets `interrupted` while the summary runs.
class InterruptScope {
public:
    InterruptScope() {
        // Cleared before the handler is installed. In the other order, a signal arriving between
        // the two steps would be wiped out.
        interrupted = 0;
        previous_ = std::signal(SIGINT, onInterrupt);
    }
    // Puts back the handler that was in force before, also when an exception leaves
    // `printSummary`.
    ~InterruptScope() { std::signal(SIGINT, previous_); }
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

private:
    void (*previous_)(int);
};

} // namespace

std::vector<std::string> profilePaths(const SummaryOptions& options) {
    // A list alone is enough, and may turn out empty: the summary then covers 0 profiles.
    if (options.paths.empty() && !options.filesFrom) {
        throw BadInput("summary: no profiles given (paths or --files-from)");
    }
    // Duplicates are kept: a file named twice, or named and also found in a directory, is run and
    // counted twice. Command-line paths come before those of the list.
    std::vector<std::string> paths;
    for (const std::string& path : options.paths) {
        if (path.empty()) {
            throw BadInput("a path is empty");
        }
        addPath(path, false, paths);
    }
    if (options.filesFrom) {
        for (const std::string& path : listedPaths(*options.filesFrom, options.nul)) {
            addPath(path, true, paths);
        }
    }
    return paths;
}

int printSummary(std::ostream& out, std::ostream& err, const SummaryOptions& options) {
    // Comes first, so that bad input is thrown before a worker starts or anything is printed. The
    // workers inherit this vector through fork(), so an index is all they need to find their
    // profile.
    const std::vector<std::string> paths = profilePaths(options);
    const bool lines = options.format == SummaryFormat::JsonLines;
    Tally tally;
    tally.total = paths.size();
    // The workers start from this process's state: nothing may wait in its buffers.
    out.flush();
    err.flush();
    // A null argument flushes every open C output stream, not just stdout.
    std::fflush(nullptr);
    // Lives until the function returns, so an interrupt while the summary is being printed only
    // sets the flag and the output is completed.
    const InterruptScope scope;
    {
        // The inner block ends its life before the summary is printed, so the progress line is
        // cleared first.
        Progress progress(err, paths.size());
        PoolOptions pool;
        pool.workers = options.jobs != 0 ? options.jobs : availableCores();
        pool.stop = &interrupted;
        // The first function runs in a worker and may hand back only bytes, hence `serialize`; the
        // second runs here, in index order, and may touch `tally`, `out` and `progress`.
        runJobs(
            paths.size(), pool,
            [&](std::size_t i) { return serialize(readMachine(paths[i], lines)); },
            [&](std::size_t i, JobResult&& result) {
                Machine machine;
                // A lost worker sent no machine, so one is made up from the ending and the
                // message, the fields that `add` reads in this case.
                if (result.died) {
                    machine.ending = Ending::WorkerDied;
                    machine.message = result.death;
                    machine.line = lines ? diedLine(paths[i], result.death) : "";
                } else {
                    machine = deserialize(result.payload);
                }
                tally.add(paths[i], machine);
                // Written as each result arrives. Delivery in index order makes the lines the same
                // whatever the number of workers.
                if (lines) {
                    out << machine.line << "\n";
                }
                progress.done(tally.delivered);
            });
    }
    if (!lines) {
        if (options.format == SummaryFormat::Json) {
            // Paths and messages may hold bytes that are not UTF-8. The `replace` handler
            // substitutes them; the default one would throw and lose the summary.
            out << summaryJson(tally).dump(2, ' ', false, ordered_json::error_handler_t::replace)
                << "\n";
        } else if (options.format == SummaryFormat::Html) {
            printSummaryPage(out, summaryJson(tally));
        } else {
            printTable(out, tally);
        }
    }
    // Only a stopped run delivers fewer than all, since a job whose worker died is delivered too.
    // The flush puts the summary ahead of the note when both streams go to one place.
    if (tally.delivered < tally.total) {
        out.flush();
        err << "accel-props: interrupted: the summary covers " << tally.delivered << " of "
            << tally.total << " profiles\n";
        return kExitInterrupted;
    }
    return 0;
}

} // namespace accelprops
