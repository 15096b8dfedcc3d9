// accel-props: loads the accelerators properties filler the way the host
// does, runs it against the simulated host set up from a host profile, and
// prints the property map it leaves; every exit status is listed in kFooter.
#include <array>
#include <cerrno>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "commands/Diff.h"
#include "commands/Output.h"
#include "commands/Report.h"
#include "commands/SetDiff.h"
#include "commands/Summary.h"
#include "common/BadInput.h"
#include "common/BinaryOutput.h"
#include "common/DisplayText.h"
#include "common/Interrupts.h"
#include "render/Format.h"
#include "render/Report.h"

namespace {

using namespace accelprops;

// kFooter says what each exit status (commands/Output.h) means: the text
// the docs are checked against.
constexpr const char* kFooter = R"(Examples:
  accel-props                                   the built-in machine
  accel-props examples/null-policies.json       a profile of your own
  accel-props --trace examples/host-failure.json
  accel-props --explain examples/listed-not-enabled.json
  accel-props --format json > props.json
  accel-props --format html --trace examples/host-failure.json > report.html
  accel-props --record examples/null-policies.json   the host profile recorder's view
  generate-profile | accel-props -               the profile from standard input
  accel-props summary profiles/                 many profiles ("summary --help")
  accel-props diff before.json after.json       what changed ("diff --help")
  accel-props diff before/ after/               ... in each machine of two sets

Exit status:
  0  the filler ran to the end
  1  the host threw: the map as the filler left it is printed, the exception's
     message goes to standard error
  2  bad input (command line or profile; a profile is at most 64 MiB): one
     line on standard error
  3  the report could not be written (a full disk; a closed pipe too on
     Windows, where on Linux the system ends the program with SIGPIPE, which
     shells show as 141)
  4  internal error of accel-props (memory ran out, or an exception that the
     host did not throw): one line on standard error
Profiles are described in docs/host-profiles.md, and by the JSON Schema
docs/host-profile.schema.json; --print-default shows the built-in one as a
starting point.)";

// The command line, parsed: the command chosen and what it runs on.
struct Options {
    std::string_view command = "report"; // a name of kCommands
    ProfilePath profilePath;             // report, record
    ReportOptions report;                // report; the diff's format
    SummaryOptions summary;
    SetDiffOptions diff; // diff: the two profiles (a, b), or the two sets
};

// Runs a command that prints as it goes, and flushes what it printed.
int printed(int (*print)(const Options&), const Options& options) {
    errno = 0;
    const int status = print(options);
    const int written = finishOutput(errno);
    return written != 0 ? written : status;
}

// The program's commands, by name: what runs each.
struct Command {
    std::string_view name;
    int (*run)(const Options&);
};

constexpr std::array<Command, 6> kCommands = {{
    {"report", [](const Options& o) { return runReport(o.profilePath, o.report); }},
    {"record", [](const Options& o) { return runRecord(o.profilePath); }},
    {"print-default", [](const Options&) { return runPrintDefault(); }},
    {"summary",
     [](const Options& o) {
         return printed(
             [](const Options& p) { return printSummary(std::cout, std::cerr, p.summary); }, o);
     }},
    {"diff",
     [](const Options& o) {
         return printed(
             [](const Options& p) {
                 return printDiff(std::cout, p.report.format, p.diff.a, p.diff.b);
             },
             o);
     }},
    {"set-diff",
     [](const Options& o) {
         return printed([](const Options& p) { return printSetDiff(std::cout, std::cerr, p.diff); },
                        o);
     }},
}};

// The format a --format names (one of those its check admits).
Format formatNamed(const std::string& name) {
    for (const auto& [formatName, format] : kFormatNames) {
        if (formatName == name) {
            return format;
        }
    }
    return Format::Table;
}

constexpr const char* kSummaryFooter = R"(Examples:
  accel-props summary profiles/                 every *.json under profiles/
  accel-props summary --format jsonl profiles/ > machines.jsonl
  accel-props summary --format html --output site/ profiles/   then open site/index.html
  find . -name '*.json' -print0 | accel-props summary --null --files-from -
  accel-props summary --merge a.json b.json     the union of shards summarised
                                                with --format json

Each profile runs as a single run would, against its own simulated host, in
worker processes (one per core unless --jobs says); the result is the same
whatever their number. A merge of shards that cover disjoint ranges of the
sorted paths is the summary of one run over them all.

Exit status:
  0    the summary was written (bad profiles and host failures are counted in it)
  2    bad input: the command line, a path given that does not exist, a
       directory or list that cannot be read, or with --merge a summary that
       cannot be read or is none, or two whose paths overlap
  3    the summary could not be written
  4    internal error of accel-props
  130  interrupted (SIGINT): the summary of the profiles read so far)";

CLI::App* addSummaryCommand(CLI::App& app, SummaryOptions& summary, std::string& format) {
    CLI::App* command = app.add_subcommand(
        "summary", "Run many profiles and count, per key, the machines per value and reason");
    command->add_option("paths", summary.paths,
                        "Profiles, and directories read recursively for *.json files; with "
                        "--merge, JSON summaries");
    command
        ->add_option("--format", format,
                     "Output: a table, JSON, JSON Lines (one machine a line) or one HTML page")
        ->check(CLI::IsMember({"table", "json", "jsonl", "html"}))
        ->default_str("table");
    command->add_option("--files-from", summary.filesFrom,
                        "Read more paths from a file (- for standard input), one a line");
    command->add_flag("--null", summary.nul,
                      "The paths of --files-from are separated by NUL bytes");
    CLI::Option* jobs =
        command->add_option("--jobs", summary.jobs, "Worker processes (default: one per core)")
            ->check(CLI::PositiveNumber);
    CLI::Option* output =
        command->add_option("--output", summary.output,
                            "With --format html: write a folder of pages instead, each count a "
                            "link to its machines' pages (a new or empty folder)");
    command
        ->add_flag("--merge", summary.merge,
                   "The paths are summaries of shards (--format json), whose merge is printed "
                   "as one run over all their profiles would print it")
        ->excludes(command->get_option("--files-from"))
        ->excludes(command->get_option("--null"))
        ->excludes(jobs)
        ->excludes(output);
    command->footer(kSummaryFooter);
    return command;
}

constexpr const char* kDiffFooter = R"(Examples:
  accel-props diff before.json after.json
  accel-props diff --format json before.json after.json
  accel-props diff before/ after/          every *.json under both, paired by path
  (cd before && find . -name '*.json' | LC_ALL=C sort) > list
  accel-props diff --files-from list before/ after/

Of two directories, the profiles under each are paired by their path relative
to it, and the diff gives per key the machines whose value changed, by value
and reason before and after, those on one side only, and the share of each
value and reason in A and in B. --files-from names the profiles instead of
the walk: once for both directories, or twice (A's, then B's); a list is in
byte order (LC_ALL=C sort; sort -z for --null). Each pair runs in a worker
process; the result is the same whatever --jobs says.

Exit status, as diff(1) and diff -r:
  0    the eight values are equal and the runs ended alike (answers may
       differ: they are listed); of two directories, no paired machine changed
       and none is on one side only
  1    the values differ, or the runs ended differently (e.g. one threw, the
       other ran to the end); of two directories, a paired machine changed or
       one is on one side only
  2    bad input: the command line or either profile, one line on standard
       error; of two directories, a directory or list that cannot be read
  3    the diff could not be written
  4    internal error of accel-props
  130  interrupted (SIGINT), of two directories: the diff of the machines read so far)";

CLI::App* addDiffCommand(CLI::App& app, SetDiffOptions& diff, std::string& format) {
    CLI::App* command = app.add_subcommand(
        "diff", "Run two profiles, or two directories of them machine by machine, and show which "
                "values changed, why, and the answers that did");
    command
        ->add_option("a", diff.a,
                     "The first profile (- reads standard input), or the first directory")
        ->required();
    command->add_option("b", diff.b, "The second profile, or the second directory")->required();
    command->add_option("--format", format, "Output: a table, JSON or one HTML page")
        ->check(CLI::IsMember({"table", "json", "html"}))
        ->default_str("table");
    command
        ->add_option("--files-from", diff.lists,
                     "Of two directories: a file (- for standard input) listing the profiles "
                     "relative to both, one a line, in byte order; given twice, A's then B's")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command->add_flag("--null", diff.nul, "The paths of --files-from are separated by NUL bytes");
    command
        ->add_option("--jobs", diff.jobs,
                     "Of two directories: worker processes (default: one per core)")
        ->check(CLI::PositiveNumber);
    command->footer(kDiffFooter);
    return command;
}

// Parses the command line; nullopt once help has been printed.
std::optional<Options> parseCommandLine(int argc, char** argv) {
    Options options;
    CLI::App app("Shows the eight accelerator properties that the filler reports for a "
                 "simulated host.",
                 "accel-props");
    // "/x" is a path on every platform, never an option as Windows programs
    // may take it: the same command line means the same everywhere.
    app.allow_windows_style_options(false);
    app.add_option(
        "profile", options.profilePath,
        "Host profile (JSON; - reads standard input); the built-in machine when omitted");
    std::string format = "table";
    app.add_option("--format", format,
                   "Output: an aligned table, JSON, or one HTML page (explained, with the "
                   "host's answers and a button copying the --explain text)")
        ->check(CLI::IsMember({"table", "json", "html"}))
        ->default_str("table");
    app.add_flag("--trace", options.report.trace,
                 "Add the host calls with their answers and each object's reference counts");
    app.add_flag("--explain", options.report.explain,
                 "Say after each property why it has its value, from the host's answers");
    bool recordFlag = false;
    CLI::Option* record =
        app.add_flag("--record", recordFlag,
                     "Print the profile that the host profile recorder records of the simulated "
                     "host set up from the profile, instead of running the filler");
    bool printDefaultFlag = false;
    CLI::Option* printDefault =
        app.add_flag("--print-default", printDefaultFlag, "Print the built-in profile and exit");
    for (CLI::Option* option : app.get_options()) {
        if (option != printDefault && option->get_name() != "--help") {
            printDefault->excludes(option);
        }
    }
    for (const char* name : {"--format", "--trace", "--explain"}) {
        record->excludes(app.get_option(name));
    }
    app.set_version_flag("--version", std::string("accel-props ") + ACCEL_PROPS_VERSION);
    app.footer(kFooter);
    std::string summaryFormat = "table";
    CLI::App* summaryCommand = addSummaryCommand(app, options.summary, summaryFormat);
    std::string diffFormat = "table";
    CLI::App* diffCommand = addDiffCommand(app, options.diff, diffFormat);
    try {
        app.parse(argc, argv);
        if (summaryCommand->parsed() || diffCommand->parsed()) {
            for (const CLI::Option* option : app.get_options()) {
                if (option->count() > 0) {
                    throw CLI::ExcludesError(option->get_name(),
                                             summaryCommand->parsed() ? "summary" : "diff");
                }
            }
        }
    } catch (const CLI::CallForHelp&) {
        if (summaryCommand->parsed() || diffCommand->parsed()) {
            std::cout << (summaryCommand->parsed() ? summaryCommand : diffCommand)->help() << "\n";
        } else {
            std::cout << app.help();
        }
        return std::nullopt;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        throw BadInput(std::string(error.what()) + " (see --help)");
    }
    if (summaryCommand->parsed()) {
        options.command = "summary";
        options.summary.format = formatNamed(summaryFormat);
    } else if (diffCommand->parsed()) {
        options.report.format = formatNamed(diffFormat);
        options.diff.format = options.report.format;
        if (comparesDirectories(options.diff.a, options.diff.b)) {
            options.command = "set-diff";
        } else if (!options.diff.lists.empty() || options.diff.nul || options.diff.jobs != 0) {
            throw BadInput("diff: --files-from, --null and --jobs are for two directories, not "
                           "two profiles (see --help)");
        } else {
            options.command = "diff";
        }
    } else {
        options.command = printDefaultFlag ? "print-default" : recordFlag ? "record" : "report";
        options.report.format = formatNamed(format);
    }
    return options;
}

int run(int argc, char** argv) {
    const std::optional<Options> options = parseCommandLine(argc, argv);
    // Only a summary and a diff of two sets read SIGINT themselves: they
    // print what they read.
    if (!options || (options->command != "summary" && options->command != "set-diff") ||
        (options->command == "summary" && options->summary.merge)) {
        releaseInterrupts();
    }
    if (!options) {
        return finishOutput();
    }
    for (const Command& command : kCommands) {
        if (command.name == options->command) {
            return command.run(*options);
        }
    }
    return kExitInternal;
}

} // namespace

int main(int argc, char** argv) {
    holdInterrupts();
    useBinaryOutput();
    try {
        return run(argc, argv);
    } catch (const BadInput& error) {
        std::cerr << "accel-props: " << oneLine(error.what()) << "\n";
        return kExitBadInput;
    } catch (const std::bad_alloc&) {
        std::cerr << "accel-props: internal error: out of memory\n";
        return kExitInternal;
    } catch (const std::exception& error) {
        std::cerr << "accel-props: internal error: " << inQuotes(error.what()) << "\n";
        return kExitInternal;
    } catch (...) {
        std::cerr << "accel-props: internal error: an exception of unknown type\n";
        return kExitInternal;
    }
}
