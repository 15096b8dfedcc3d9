// The diff command: runs the filler on two profiles and prints what changed
// (many/Diff.h) in a format, with the statuses of diff(1).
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

// Runs the filler on each profile and prints what changed as a table, JSON
// or a page; the status.
int printDiff(std::ostream& out, Format format, const std::string& a, const std::string& b);

} // namespace accelprops
