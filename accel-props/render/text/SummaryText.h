// The summary as a table for people: the counts per end, then per key each
// value's count and its machines per reason with a few files as examples,
// then the first of the bad profiles, lost workers and skipped entries.
#pragma once

#include <ostream>

#include "many/Tally.h"

namespace accelprops {

void printSummaryText(std::ostream& out, const Tally& tally);

} // namespace accelprops
