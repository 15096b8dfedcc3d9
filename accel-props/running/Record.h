// accel-props --record: the simulated host set up from a profile, recorded
// by the host profile recorder as a host application would record its own.
#pragma once

#include <ostream>

#include "reading/Profile.h"

namespace accelprops {

// Sets the host up from the profile's media core (its failure and map play
// no part), prints the recorded profile to `out` and, for a recording that
// is not exact, says why on `notes`.
void printRecording(std::ostream& out, std::ostream& notes, Profile profile);

} // namespace accelprops
