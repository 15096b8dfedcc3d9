// What the summary's and the diffs' pages share: their colours and style
// around the style of every page (HtmlPage.h), no script; their heading and
// end; the lists of names in code that they show; and a tally's bar.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "explaining/Explanation.h"
#include "many/Tally.h"

namespace accelprops {

// Appends the document up to and with the heading <h1>`title`</h1>.
void openManyRunsPage(std::string& page, std::string_view title);
// Appends the end of the document.
void closeManyRunsPage(std::string& page);

// Appends `<code>a</code>, <code>b</code>`, each item escaped as text.
void appendCodeList(std::string& page, const std::vector<std::string>& items);

// Appends `html` as a link to `target` (a path from a site's root), or as
// it is when there is no target.
void appendLinked(std::string& page, std::string_view target, std::string_view html);

// Appends `<h2>heading: count</h2>` (", the first N" when not all are
// listed) and the list, each file and its message; nothing for a count of 0.
// In a site, the count links to `countTarget` and each file to its
// `fileTargets` (one per item of `list`).
void appendListed(std::string& page, std::string_view heading, const std::vector<Listed>& list,
                  std::size_t count, std::string_view countTarget = {},
                  const std::vector<std::string>& fileTargets = {});

// The fill of a reason's part of a bar, and of its swatch in a table.
const char* reasonFill(Reason reason);
// Appends one key's bar of 1000 units in inline SVG: a rect per value and
// reason of `values` in the tables' order, its width in proportion to its
// count (data-count); `label` names the bar, `attributes` (` data-side="a"`)
// go into its <svg>.
void appendTallyBar(std::string& page, std::string_view label,
                    const std::map<Held, ValueTally>& values, std::string_view attributes = {});

} // namespace accelprops
