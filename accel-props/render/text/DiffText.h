// The diff as text for people, like diff(1)'s unified headers: each run and
// how it ended, each key whose value differs with both reasons and the
// answers that changed, then the answers that changed no value.
#pragma once

#include <ostream>

#include "many/Diff.h"

namespace accelprops {

void printDiffText(std::ostream& out, const RunDiff& diff);

} // namespace accelprops
