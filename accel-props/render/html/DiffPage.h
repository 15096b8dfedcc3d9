// The diff as an HTML page for people: both runs, each key whose value
// differs with both reasons and the changed answers, then the answers that
// changed no value. Every string from a profile or the host escaped by HtmlText.h.
#pragma once

#include <ostream>

#include "many/Diff.h"

namespace accelprops {

void printDiffPage(std::ostream& out, const RunDiff& diff);

} // namespace accelprops
