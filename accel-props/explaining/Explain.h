// Why each property has its value, computed from what the host answered in
// one run (its journal), not from the profile; the values are in
// Explanation.h, their text and JSON in ExplanationText.h.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "explaining/Explanation.h"
#include "simhost/Journal.h"

namespace accelprops {

// E.g. "the host threw at call 71 (IPolicyEx::IsImplDisabled)", of the
// call the host threw from.
std::string thrownText(const ThrownCall& thrown);

using Params = std::map<std::string, std::string>;

// `before` and `after`: the map as the profile filled it and as the filler
// left it. `interrupted`: the run ended by an exception that the host did
// not throw, which the journal does not show. The result views the
// journal's strings.
Explanations explain(const simhost::Journal& calls, const Params& before, const Params& after,
                     bool interrupted, Detail detail);

} // namespace accelprops
