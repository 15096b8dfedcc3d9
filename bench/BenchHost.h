// The host that a benchmark binary runs on. Each binary is built twice,
// once with the simulated host (journaling, switched to quiet for the
// timing) and once with the lean host; both carry the host library's name,
// and the binary's run path selects one of them at load time.
#pragma once

#include <ostream>

#include "simhost/State.h"

namespace benchsupport {

// "simulated" or "lean".
const char* hostName();

// Makes the host answer as `core` describes, at its cheapest.
void useHostState(const simhost::MediaCore& core);

// Proof that the floor stands for appendParams on this host, for every
// benchmark size and map state: the same map, every reference given back,
// and on the simulated host the same host calls with the same arguments
// (its journal). Describes the first difference on `out`; true when there
// is none.
bool floorMatchesFiller(std::ostream& out);

} // namespace benchsupport
