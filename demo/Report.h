// How the program shows a run: an aligned table for people, JSON for
// machines, and with a trace the host calls and reference counts.
#pragma once

#include <ostream>

#include "Profile.h"
#include "Run.h"

namespace accelprops {

enum class Format { Table, Json };

void printReport(std::ostream& out, Format format, const Profile& profile, const Outcome& outcome,
                 bool trace);

} // namespace accelprops
