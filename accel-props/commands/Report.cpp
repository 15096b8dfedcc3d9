// The commands on one profile.
#include "commands/Report.h"

#include <cerrno>
#include <iostream>
#include <utility>

#include "commands/Output.h"
#include "common/BadInput.h"
#include "common/DisplayText.h"
#include "reading/DefaultProfile.h"
#include "reading/Profile.h"
#include "render/text/EndText.h"
#include "running/Record.h"
#include "running/Run.h"

namespace accelprops {
namespace {

Profile readProfile(const ProfilePath& path) {
    return path ? loadProfile(*path) : parseProfile(defaultProfileText(), kDefaultProfileName);
}

// The profile as messages and the page name it.
std::string profileName(const ProfilePath& path) {
    if (!path) {
        return std::string(kDefaultProfileName);
    }
    return *path == "-" ? std::string(kStandardInputName) : *path;
}

} // namespace

int runReport(const ProfilePath& path, const ReportOptions& options) {
    Profile profile = readProfile(path);
    const RunInfo info{profileName(path), profile.description, ACCEL_PROPS_VERSION};
    const Outcome outcome = runFiller(std::move(profile), detailFor(options));
    errno = 0;
    printReport(std::cout, options, outcome, info);
    if (const int status = finishOutput(errno); status != 0) {
        return status;
    }
    if (outcome.end != RunEnd::Completed) {
        std::cerr << "accel-props: " << endText(outcome, quotedExcerpt, oneLine) << "\n";
        return outcome.end == RunEnd::HostThrew ? kExitHostThrew : kExitInternal;
    }
    if (outcome.faultArmed && !outcome.faultFired) {
        std::cerr << "accel-props: note: the profile's failure, at " << *outcome.faultArmed
                  << ", was never reached\n";
    }
    return 0;
}

int runRecord(const ProfilePath& path) {
    Profile profile = readProfile(path);
    errno = 0;
    printRecording(std::cout, std::cerr, std::move(profile));
    return finishOutput(errno);
}

int runPrintDefault() {
    errno = 0;
    std::cout << defaultProfileText();
    return finishOutput(errno);
}

} // namespace accelprops
