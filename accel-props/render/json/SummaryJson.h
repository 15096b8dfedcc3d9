// The summary as one JSON document for machines: "profiles", "read",
// "ends", per key its values with their counts per reason code and
// examples, "badInput", "lostWithWorker", "skipped" and "paths", the range
// of the paths named (docs/host-profiles.md); `summary --merge` reads it
// back (many/ReadSummary.h).
#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

#include "many/Tally.h"

namespace accelprops {

void printSummaryJson(std::ostream& out, const Tally& tally);

// The document itself.
nlohmann::ordered_json summaryJson(const Tally& tally);

} // namespace accelprops
