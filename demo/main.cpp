// accel-props: loads the accelerators properties filler the way the host
// does, runs it against the simulated host set up from a host profile, and
// prints the property map it leaves; every exit status is listed in kFooter.
#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <CLI/CLI.hpp>

#include "BadInput.h"
#include "BinaryOutput.h"
#include "DefaultProfile.h"
#include "DisplayText.h"
#include "Profile.h"
#include "Record.h"
#include "Report.h"
#include "Run.h"

namespace {

using namespace accelprops;

// The exit statuses; kFooter says what each means, the text the docs are checked against.
constexpr int kExitHostThrew = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitWriteFailed = 3;
constexpr int kExitInternal = 4;

constexpr const char* kFooter = R"(Examples:
  accel-props                                   the built-in machine
  accel-props examples/null-policies.json       a profile of your own
  accel-props --trace examples/host-failure.json
  accel-props --explain examples/listed-not-enabled.json
  accel-props --format json > props.json
  accel-props --record examples/null-policies.json   the host profile recorder's view
  generate-profile | accel-props -               the profile from standard input

Exit status:
  0  the filler ran to the end
  1  the host threw: the map as the filler left it is printed, the exception's
     message goes to standard error
  2  bad input (command line or profile; a profile is at most 64 MiB): one
     line on standard error
  3  the report could not be written (a full disk; on a closed pipe the system
     ends the program with SIGPIPE, which shells show as 141)
  4  internal error of accel-props (memory ran out, or an exception that the
     host did not throw): one line on standard error
Profiles are described in docs/host-profiles.md, and by the JSON Schema
docs/host-profile.schema.json; --print-default shows the built-in one as a
starting point.)";

struct Options {
    // Empty means the built-in profile.
    std::optional<std::string> profilePath;
    std::string format = "table";
    bool trace = false;
    bool explain = false;
    bool printDefault = false;
    bool record = false;
};

// Parses the command line; nullopt once help has been printed.
std::optional<Options> parseCommandLine(int argc, char** argv) {
    Options options;
    CLI::App app("Shows the eight accelerator properties that the filler reports for a "
                 "simulated host.",
                 "accel-props");
    app.add_option(
        "profile", options.profilePath,
        "Host profile (JSON; - reads standard input); the built-in machine when omitted");
    app.add_option("--format", options.format, "Output: an aligned table or JSON")
        ->check(CLI::IsMember({"table", "json"}))
        ->default_str("table");
    app.add_flag("--trace", options.trace,
                 "Add the host calls with their answers and each object's reference counts");
    app.add_flag("--explain", options.explain,
                 "Say after each property why it has its value, from the host's answers");
    CLI::Option* record =
        app.add_flag("--record", options.record,
                     "Print the profile that the host profile recorder records of the simulated "
                     "host set up from the profile, instead of running the filler");
    CLI::Option* printDefault = app.add_flag("--print-default", options.printDefault,
                                             "Print the built-in profile and exit");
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
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return std::nullopt;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        throw BadInput(std::string(error.what()) + " (see --help)");
    }
    return options;
}

// Flushes the report; kExitWriteFailed, said on standard error, when any of
// it could not be written. `earlier`: errno as the writes of the report left
// it, which names the failure of a write that happened before the flush.
int finishOutput(int earlier = 0) {
    // Cleared so that a value found after the flush comes from the flush itself.
    errno = 0;
    std::cout.flush();
    // Checks the C++ stream and then the C one beneath it. ferror() also remembers a failure of an
    // earlier write, which a successful fflush() would not show.
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (!failed) {
        return 0;
    }
    // When a write fails before the flush, the stream is already bad and the flush may do nothing,
    // leaving errno at 0. `earlier` then still holds the cause, such as a full disk.
    const int error = errno != 0 ? errno : earlier;
    std::cerr << "accel-props: cannot write the report to standard output: "
              << (error != 0 ? std::generic_category().message(error) : "write error") << "\n";
    return kExitWriteFailed;
}

int run(int argc, char** argv) {
    const std::optional<Options> options = parseCommandLine(argc, argv);
    if (!options) {
        return finishOutput();
    }
    if (options->printDefault) {
        errno = 0;
        std::cout << defaultProfileText();
        return finishOutput(errno);
    }
    Profile profile = options->profilePath
                          ? loadProfile(*options->profilePath)
                          : parseProfile(defaultProfileText(), kDefaultProfileName);
    if (options->record) {
        errno = 0;
        printRecording(std::cout, std::cerr, std::move(profile));
        return finishOutput(errno);
    }
    const Outcome outcome =
        runFiller(std::move(profile), options->explain ? Detail::Entries : Detail::Values);
    const ReportOptions report{options->format == "json" ? Format::Json : Format::Table,
                               options->trace, options->explain};
    errno = 0;
    printReport(std::cout, report, outcome);
    if (const int status = finishOutput(errno); status != 0) {
        return status;
    }
    switch (outcome.end) {
    case End::Completed:
        break;
    case End::HostThrew:
        std::cerr << "accel-props: the host threw in " << outcome.stage << ": "
                  << inQuotes(outcome.message) << "\n";
        return kExitHostThrew;
    case End::Internal:
        std::cerr << "accel-props: internal error in " << outcome.stage << ": "
                  << oneLine(outcome.message) << "\n";
        return kExitInternal;
    }
    if (outcome.faultArmed && !outcome.faultFired) {
        std::cerr << "accel-props: note: the profile's failure, at " << *outcome.faultArmed
                  << ", was never reached\n";
    }
    return 0;
}

} // namespace

// The last stop for exceptions: each becomes one message on standard error and an exit status, so
// none leaves the program through terminate().
int main(int argc, char** argv) {
    useBinaryOutput();
    try {
        return run(argc, argv);
    } catch (const BadInput& error) {
        std::cerr << "accel-props: " << oneLine(error.what()) << "\n";
        return kExitBadInput;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class. The message is a fixed text, so no
        // string has to be built when memory has run out.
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
