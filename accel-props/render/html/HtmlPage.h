// The frame that every page of the program shares: a document head whose
// Content-Security-Policy lets the page fetch nothing and run no script but
// its own, the style that every page shares, and the page's own.
#pragma once

#include <string>
#include <string_view>

namespace accelprops {

// Appends the document up to the opening of <main>: `title` shown as text;
// inline, the page's `colours` (its custom properties), the shared style and
// the page's `style`; and when `scriptHash` is given ("sha256-..."), the one
// inline script with that hash allowed to run.
void openPage(std::string& page, std::string_view title, std::string_view colours,
              std::string_view style, std::string_view scriptHash = {});

} // namespace accelprops
