// accel-props: loads the accelerators properties filler the way the host
// does, runs it against the simulated host set up from a host profile, and
// prints the property map it leaves; every exit status is listed in kFooter.
#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "BadInput.h"
#include "DefaultProfile.h"
#include "Profile.h"
#include "Record.h"
#include "Report.h"
#include "Run.h"

namespace {

using namespace accelprops;

// The exit statuses, as --help, the README and docs/host-profiles.md list them.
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
  2  bad input (command line or profile): one line on standard error
  3  the report could not be written (a full disk; on a closed pipe the system
     ends the program with SIGPIPE, which shells show as 141)
  4  internal error of accel-props: one line on standard error
Profiles are described in docs/host-profiles.md, and by the JSON Schema
docs/host-profile.schema.json; --print-default shows the built-in one as a
starting point.)";

struct Options {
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
    app.add_flag("--record", options.record,
                 "Print the profile that the host profile recorder records of the simulated "
                 "host set up from the profile, instead of running the filler");
    const CLI::Option* printDefault = app.add_flag("--print-default", options.printDefault,
                                                   "Print the built-in profile and exit");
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
    if (options.printDefault) {
        for (const CLI::Option* option : app.get_options()) {
            if (option != printDefault && option->count() > 0) {
                throw BadInput(
                    "--print-default takes no other arguments, found " +
                    (option->nonpositional() ? option->get_name() : std::string("a profile")) +
                    " (see --help)");
            }
        }
    }
    return options;
}

// Flushes the report; kExitWriteFailed, said on standard error, when any of
// it could not be written.
int finishOutput() {
    errno = 0;
    std::cout.flush();
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (!failed) {
        return 0;
    }
    const int error = errno;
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
        std::cout << defaultProfileText();
        return finishOutput();
    }
    Profile profile = options->profilePath
                          ? loadProfile(*options->profilePath)
                          : parseProfile(defaultProfileText(), kDefaultProfileName);
    if (options->record) {
        printRecording(std::cout, std::cerr, profile);
        return finishOutput();
    }
    const Outcome outcome = runFiller(profile);
    const ReportOptions report{options->format == "json" ? Format::Json : Format::Table,
                               options->trace, options->explain};
    printReport(std::cout, report, profile, outcome);
    if (const int status = finishOutput(); status != 0) {
        return status;
    }
    if (outcome.error) {
        std::cerr << "accel-props: the host threw in " << outcome.error->stage << ": "
                  << simhost::quoted(outcome.error->message) << "\n";
    }
    if (outcome.faultArmed && !outcome.faultFired) {
        std::cerr << "accel-props: note: the profile's failure, at " << describe(*profile.failure)
                  << ", was never reached\n";
    }
    return outcome.error ? kExitHostThrew : 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const BadInput& error) {
        std::cerr << "accel-props: " << error.what() << "\n";
        return kExitBadInput;
    } catch (const std::exception& error) {
        std::cerr << "accel-props: internal error: " << simhost::quoted(error.what()) << "\n";
        return kExitInternal;
    } catch (...) {
        std::cerr << "accel-props: internal error: an exception of unknown type\n";
        return kExitInternal;
    }
}
