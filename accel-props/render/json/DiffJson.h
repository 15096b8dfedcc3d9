// The diff as one JSON document for machines: "a", "b" (each run's file,
// end, stage and message), "equal", "sameEnd", "differing" (each key with
// both sides' value, code and text, its "changes" and "notAsked") and
// "answersChanged" (docs/host-profiles.md).
#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

#include "many/Diff.h"

namespace accelprops {

void printDiffJson(std::ostream& out, const RunDiff& diff);

// An answer as the JSON gives it: null, true or false, a number, a string,
// or the call thrown from as {"call": N, "op": "..."}.
nlohmann::ordered_json factValueJson(const FactValue& value);

} // namespace accelprops
