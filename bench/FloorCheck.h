// Proof that the floor stands for appendParams: on a journaling host, for
// every benchmark size, both make the same host calls with the same
// arguments, leave the same map and give back every reference.
#pragma once

#include <ostream>

namespace benchsupport {

// Describes the first difference on `out`; true when there is none.
bool floorMatchesFiller(std::ostream& out);

} // namespace benchsupport
