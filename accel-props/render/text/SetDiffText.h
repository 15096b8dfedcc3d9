// The diff of two sets as text for people: each side, the counts of the
// machines (paired, changed, on one side only), the runs that ended
// otherwise, per key the transitions of value and reason with their counts
// and a few paths, the machines on one side only, then the share of each
// value and reason in A beside B, and each side's bad profiles.
#pragma once

#include <ostream>
#include <string>

#include "many/SetDiff.h"

namespace accelprops {

void printSetDiffText(std::ostream& out, const SetDiff& diff);

// A key's state as the table and the page show it: the value as the
// summary shows it and the reason's code ("YES all-permitted"), or the end
// in its place ("(bad-input)").
std::string keyEndText(const KeyEnd& end);

// `count` of `total` as a percentage with one decimal, rounded half up
// ("57.1%"); "-" when `total` is 0.
std::string shareText(std::size_t count, std::size_t total);

} // namespace accelprops
