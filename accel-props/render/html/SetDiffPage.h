// The diff of two sets as an HTML page for people: the counts of the
// machines, the runs that ended otherwise, per key the transitions of value
// and reason as tables, the machines on one side only, then per key the
// share of each value and reason as two bars, A's over B's, with their
// table; each side's bad profiles. Every string from a profile, a path or
// the host escaped by HtmlText.h.
#pragma once

#include <ostream>

#include "many/SetDiff.h"

namespace accelprops {

void printSetDiffPage(std::ostream& out, const SetDiff& diff);

} // namespace accelprops
