// One machine of a summary's site (commands/SummarySite.h) as a lean page:
// what the report's page (ReportPage.h) explains, the eight properties each
// with why, the host's answers and the map before the run, in a shorter
// markup and style and without the text copy and its script, so that the
// pages of 100,000 machines stay under 1 GB (docs/performance.md). Each
// links back to the summary and to the list of the machines that ended
// alike. Every string from a profile escaped by HtmlText.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "running/Run.h"

namespace accelprops {

// The page of a profile that was read and run (read with Detail::Entries).
std::string machinePage(const RunInfo& run, const Outcome& outcome);
// The page of a profile that did not run, or of an entry the walk skipped:
// its file, the list it is on (MachineLists.h) and why.
std::string unranPage(std::string_view file, std::size_t list, std::string_view why);

} // namespace accelprops
