// One run as one JSON document for machines: the map before and after,
// the keys not written, how the run ended, and when asked the reasons with
// their facts and the trace. Written member by member, so that no whole
// tree of a large report is held.
#pragma once

#include <ostream>

#include "running/Run.h"

namespace accelprops {

// `explain` needs the run read with Detail::Entries (render/Report.h).
void printReportJson(std::ostream& out, const Outcome& outcome, bool explain, bool trace);

} // namespace accelprops
