// The frame of the summary's and the diff's pages.
#include "render/html/ManyRunsPage.h"

#include "render/html/HtmlPage.h"
#include "render/html/HtmlText.h"

namespace accelprops {
namespace {

// The pages' colours, light and dark, and the rest of their style.
constexpr const char* kColours =
    R"(:root{color-scheme:light dark;--bg:#fff;--fg:#1a1a1a;--muted:#555;--line:#bbb;--head:#f3f3f3;--esc:#ffe08a;--esc-fg:#3d2c00}
@media (prefers-color-scheme:dark){:root{--bg:#151515;--fg:#ececec;--muted:#b5b5b5;--line:#555;--head:#222;--esc:#5c4700;--esc-fg:#fff0c2}})";
constexpr const char* kStyle =
    R"(p,td,th,li{overflow-wrap:anywhere}
code{font-family:ui-monospace,monospace;font-size:.875rem}
table{border-collapse:collapse;width:100%;table-layout:fixed}
th,td{border:1px solid var(--line);padding:.4rem;text-align:left;vertical-align:top}
thead th{background:var(--head)}
svg.bar{display:block;width:100%;height:1.75rem;border:1px solid var(--line)}
.swatch{display:inline-block;width:.9rem;height:.9rem;margin-right:.4rem;vertical-align:-.1rem;border:1px solid var(--fg)}
.w-value{width:16%}.w-code{width:34%}.w-count{width:14%}
.num{text-align:right;font-variant-numeric:tabular-nums}
.minus{border-left:4px solid #b71c1c}
.plus{border-left:4px solid #1b7a33}
.esc{background:var(--esc);color:var(--esc-fg);border-radius:.2rem}
@media print{svg.bar{border-color:#000}})";

} // namespace

void openManyRunsPage(std::string& page, std::string_view title) {
    openPage(page, title, kColours, kStyle);
    page += "<h1>";
    appendHtmlText(page, title);
    page += "</h1>\n";
}

void closeManyRunsPage(std::string& page) { page += "</main>\n</body>\n</html>\n"; }

void appendCodeList(std::string& page, const std::vector<std::string>& items) {
    bool first = true;
    for (const std::string& item : items) {
        page += first ? "<code>" : ", <code>";
        appendHtmlText(page, item);
        page += "</code>";
        first = false;
    }
}

} // namespace accelprops
