// Strings written into an HTML page: every string that the page shows from
// a profile or the host goes through here, so that it reads as text and
// never as markup, and so that no character can hide or reorder what it shows.
#pragma once

#include <string>
#include <string_view>

namespace accelprops {

// Appends `text` as element content: `&`, `<`, `>`, `"` and `'` as
// character references; control characters, bidirectional controls,
// invisible and other unusual code points as visible escapes (`\x0a`,
// `\u{202E}`), and each byte of invalid UTF-8 as `\xNN`, every run of
// escapes in one <span class="esc">.
void appendHtmlText(std::string& out, std::string_view text);

// Appends `text` so that the element's textContent is `text` exactly (for
// text the page hands on, such as to the clipboard): markup characters and
// control characters but LF as character references. A NUL byte and
// invalid UTF-8 have no exact form and become U+FFFD.
void appendHtmlExact(std::string& out, std::string_view text);

} // namespace accelprops
