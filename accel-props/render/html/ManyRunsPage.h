// What the summary's and the diff's pages share: their colours and style
// around the style of every page (HtmlPage.h), no script; their heading and
// end; and the lists of names in code that both show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace accelprops {

// Appends the document up to and with the heading <h1>`title`</h1>.
void openManyRunsPage(std::string& page, std::string_view title);
// Appends the end of the document.
void closeManyRunsPage(std::string& page);

// Appends `<code>a</code>, <code>b</code>`, each item escaped as text.
void appendCodeList(std::string& page, const std::vector<std::string>& items);

} // namespace accelprops
