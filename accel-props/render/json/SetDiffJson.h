// The diff of two sets as one JSON document for machines: "a" and "b"
// (each side's root and list), "machines", "read", "paired", "changed",
// "unchanged", "ends" (the paired runs that ended otherwise), per key its
// "valueChanged" and "reasonChanged" transitions, "onlyA", "onlyB" and
// "shares" (each side's summary, as `summary --format json` writes it)
// (docs/host-profiles.md).
#pragma once

#include <ostream>

#include "many/SetDiff.h"

namespace accelprops {

void printSetDiffJson(std::ostream& out, const SetDiff& diff);

} // namespace accelprops
