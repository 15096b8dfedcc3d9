// The summary as an HTML page for people: the counts per end, and per key
// one bar in inline SVG split by value and reason code, with the counts and
// examples as a table beside it; the first of the bad profiles, lost workers
// and skipped entries listed. Every string from a profile escaped by HtmlText.h.
#pragma once

#include <ostream>

#include "many/MachineLists.h"
#include "many/Tally.h"

namespace accelprops {

void printSummaryPage(std::ostream& out, const Tally& tally);
// The index of a site (commands/SummarySite.h): the same page, with each
// count a link to the first page of its list and each file named a link to
// its own page.
void printSummaryPage(std::ostream& out, const Tally& tally, const MachineLists& lists);

} // namespace accelprops
