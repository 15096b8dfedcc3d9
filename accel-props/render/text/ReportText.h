// One run as an aligned table for people: the map with each pre-filled
// value noted, the keys not written, and when asked why each property has
// its value and the host calls with the reference counts.
#pragma once

#include <ostream>

#include "running/Run.h"

namespace accelprops {

// `explain` needs the run read with Detail::Entries (render/Report.h).
void printReportText(std::ostream& out, const Outcome& outcome, bool explain, bool trace);

} // namespace accelprops
