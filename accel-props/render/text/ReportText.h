// How the program shows a run: an aligned table for people, JSON for
// machines; with a trace the host calls and reference counts, with
// explanations why each property has its value.
#pragma once

#include <ostream>

#include "render/Format.h"
#include "running/Run.h"

namespace accelprops {

// Html: one page for people (HtmlReport.h), which needs what was run beside
// the outcome; printReport prints Table and Json (render/Format.h).

struct ReportOptions {
    Format format = Format::Table;
    bool trace = false;
    bool explain = false;
};

// Everything it prints comes from `outcome`.
void printReport(std::ostream& out, const ReportOptions& options, const Outcome& outcome);

} // namespace accelprops
