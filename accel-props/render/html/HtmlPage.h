// The frame that every page of the program shares: a document head whose
// Content-Security-Policy lets the page fetch nothing and run no script but
// its own, and the page's own inline style.
#pragma once

#include <string>
#include <string_view>

namespace accelprops {

// Appends the document up to the opening of <main>: `title` shown as text,
// `style` inline, and when `scriptHash` is given ("sha256-..."), the one
// inline script with that hash allowed to run.
void openPage(std::string& page, std::string_view title, std::string_view style,
              std::string_view scriptHash = {});

} // namespace accelprops
