// The summary as a table for people: the counts per end, then per key each
// value's count and its machines per reason with a few files as examples,
// then the first of the bad profiles, lost workers and skipped entries.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "many/Tally.h"

namespace accelprops {

void printSummaryText(std::ostream& out, const Tally& tally);

// The table's first line, without "\n": "9 profiles: 7 ran to the end, ...".
std::string tallyEndsText(const Tally& tally);
// The table's last part: the first of the bad profiles, lost workers and
// skipped entries, each heading followed by `where` (" in A").
void printTallyLists(std::ostream& out, const Tally& tally, std::string_view where);

} // namespace accelprops
