// The report of one run in each format: what the options ask to be shown,
// the detail the run must be read in for it, and the one entry point that
// picks the format's renderer.
#pragma once

#include <ostream>

#include "explaining/Explanation.h"
#include "render/Format.h"
#include "running/Run.h"

namespace accelprops {

struct ReportOptions {
    Format format = Format::Table; // Table, Json or Html
    bool trace = false;            // the host calls and the reference counts
    bool explain = false;          // why each property has its value
};

// The detail the run must be read in: the entries each policy was asked
// about whenever a reason is shown (with --explain, and always on the page).
Detail detailFor(const ReportOptions& options);

// Renders `outcome`, read in detailFor(options), in options.format.
void printReport(std::ostream& out, const ReportOptions& options, const Outcome& outcome,
                 const RunInfo& run = {});

} // namespace accelprops
