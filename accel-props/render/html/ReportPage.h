// One run as one self-contained HTML page for people: what was run, the
// eight properties with their reasons, the host's failure, the map before
// the run, the trace when asked, and a button that copies the report as
// text. Nothing in it is fetched, and it is the same bytes for the same run.
#pragma once

#include <ostream>
#include <string_view>

#include "running/Run.h"

namespace accelprops {

// The page always explains: the run read with Detail::Entries. `trace` adds
// the host calls, as many as the page's size bound leaves room for.
// `textForm`: the report as the table format explains it, which the page
// shows and its button copies.
void printReportPage(std::ostream& out, const RunInfo& run, const Outcome& outcome, bool trace,
                     std::string_view textForm);

} // namespace accelprops
