// The report as one self-contained HTML page for people: what was run, the
// eight properties with their reasons, the host's failure, the map before
// the run, the trace when asked, and a button that copies the --explain
// text. Nothing in it is fetched, and it is the same bytes for the same run.
#pragma once

#include <ostream>
#include <string>

#include "render/text/ReportText.h"
#include "running/Run.h"

namespace accelprops {

// What was run, beside the outcome.
struct RunInfo {
    std::string profileName; // as the command line named it, or the built-in's name
    std::string description; // the profile's, or empty
    std::string toolVersion; // accel-props'
};

// The page always explains; options.trace adds the host calls, as many as
// the page's size bound leaves room for.
void printHtmlReport(std::ostream& out, const RunInfo& run, const ReportOptions& options,
                     const Outcome& outcome);

} // namespace accelprops
