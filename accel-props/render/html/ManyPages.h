// The summary and the diff as HTML pages for people: rendered from the same
// JSON values that --format json prints, so that the page and the JSON
// cannot disagree. Inline style only, no script, nothing fetched; every
// string from a profile or the host escaped by HtmlText.h.
#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

namespace accelprops {

// The summary (Summary.h's JSON): the counts per end, and per key one bar
// in inline SVG split by value and reason code, with the counts and
// examples as a table beside it; the bad profiles and lost workers listed.
void printSummaryPage(std::ostream& out, const nlohmann::ordered_json& summary);

// The diff (Diff.h's JSON): both runs, each key whose value differs with
// both reasons and the changed answers, then the answers that changed no value.
void printDiffPage(std::ostream& out, const nlohmann::ordered_json& diff);

} // namespace accelprops
