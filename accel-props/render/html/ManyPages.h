// The diff as an HTML page for people: rendered from the same JSON value
// that --format json prints, so that the page and the JSON cannot disagree. Inline style only, no script, nothing fetched; every
// string from a profile or the host escaped by HtmlText.h.
#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

namespace accelprops {

// The diff (Diff.h's JSON): both runs, each key whose value differs with
// both reasons and the changed answers, then the answers that changed no value.
void printDiffPage(std::ostream& out, const nlohmann::ordered_json& diff);

} // namespace accelprops
