// What changed between two profiles: each of the filler's keys whose value
// differs with the reason on each side and the host's answers that made the
// difference, then the answers that changed without changing a value.
#pragma once

#include <ostream>
#include <string>

#include "render/Format.h"

namespace accelprops {

// The statuses of diff(1): the eight values are equal and the runs ended
// alike (answers may differ), or not; bad input (status 2) is thrown as
// BadInput.
inline constexpr int kDiffEqual = 0;
inline constexpr int kDiffDiffer = 1;

// Runs the filler on each profile and prints what changed; the status.
int printDiff(std::ostream& out, Format format, const std::string& a, const std::string& b);

} // namespace accelprops
