// accel-props: loads the accelerators properties filler the way the host
// does, runs it against the simulated host set up from a host profile, and
// prints the property map it leaves.
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "BadInput.h"
#include "DefaultProfile.h"
#include "Profile.h"
#include "Report.h"
#include "Run.h"

namespace {

using namespace accelprops;

constexpr int kExitHostThrew = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitInternal = 3;

constexpr const char* kFooter = R"(Examples:
  accel-props                                   the built-in machine
  accel-props examples/null-policies.json       a profile of your own
  accel-props --trace examples/host-failure.json
  accel-props --explain examples/listed-not-enabled.json
  accel-props --format json > props.json

Exit status: 0 when the filler ran, 1 when the host threw (the message and
the map as the filler left it are printed), 2 for bad input.
Profiles are described in docs/host-profiles.md; --print-default shows the
built-in one as a starting point.)";

struct Options {
    std::string profilePath;
    std::string format = "table";
    bool trace = false;
    bool explain = false;
    bool printDefault = false;
};

// Parses the command line; nullopt once help has been printed.
std::optional<Options> parseCommandLine(int argc, char** argv) {
    Options options;
    CLI::App app("Shows the eight accelerator properties that the filler reports for a "
                 "simulated host.",
                 "accel-props");
    app.add_option("profile", options.profilePath,
                   "Host profile (JSON); the built-in machine when omitted");
    app.add_option("--format", options.format, "Output: an aligned table or JSON")
        ->check(CLI::IsMember({"table", "json"}))
        ->default_str("table");
    app.add_flag("--trace", options.trace,
                 "Add the host calls with their answers and each object's reference counts");
    app.add_flag("--explain", options.explain,
                 "Say after each property why it has its value, from the host's answers");
    app.add_flag("--print-default", options.printDefault, "Print the built-in profile and exit");
    app.footer(kFooter);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        throw BadInput(std::string(error.what()) + " (see --help)");
    }
    return options;
}

int run(int argc, char** argv) {
    const std::optional<Options> options = parseCommandLine(argc, argv);
    if (!options) {
        return 0;
    }
    if (options->printDefault) {
        std::cout << defaultProfileText();
        return 0;
    }
    const Profile profile = options->profilePath.empty()
                                ? parseProfile(defaultProfileText(), kDefaultProfileName)
                                : loadProfile(options->profilePath);
    const Outcome outcome = runFiller(profile);
    const ReportOptions report{options->format == "json" ? Format::Json : Format::Table,
                               options->trace, options->explain};
    printReport(std::cout, report, profile, outcome);
    if (outcome.faultArmed && !outcome.faultFired) {
        std::cerr << "accel-props: note: the profile's failure, at " << describe(*profile.failure)
                  << ", was never reached\n";
    }
    std::cout.flush();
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
        std::cerr << "accel-props: internal error: " << error.what() << "\n";
        return kExitInternal;
    }
}
