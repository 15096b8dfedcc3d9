// The frame of the summary's and the diff's pages.
#include "render/html/ManyRunsPage.h"

#include <array>
#include <cstddef>

#include "common/DisplayText.h"
#include "explaining/ReasonCodes.h"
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

// A fill per reason code, by kReasons' order; the tables name the codes,
// so that nothing rests on colour alone.
constexpr std::array<const char*, kReasons.size()> kFills = {
    "#2e7d32", "#66bb6a", "#9e9e9e", "#6d4c41", "#ef6c00", "#bdbdbd",
    "#c62828", "#f9a825", "#1565c0", "#6a1b9a", "#37474f"};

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

void appendLinked(std::string& page, std::string_view target, std::string_view html) {
    if (target.empty()) {
        page += html;
        return;
    }
    page += "<a href=\"";
    page += target;
    page += "\">";
    page += html;
    page += "</a>";
}

void appendListed(std::string& page, std::string_view heading, const std::vector<Listed>& list,
                  std::size_t count, std::string_view countTarget,
                  const std::vector<std::string>& fileTargets) {
    if (count == 0) {
        return;
    }
    page += "<h2>";
    page += heading;
    page += ": ";
    appendLinked(page, countTarget, std::to_string(count));
    if (count > list.size()) {
        page += ", the first " + std::to_string(list.size());
    }
    page += "</h2>\n<ul>\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string file = "<code>";
        appendHtmlText(file, list[i].file);
        file += "</code>";
        page += "<li>";
        appendLinked(page, i < fileTargets.size() ? fileTargets[i] : std::string(), file);
        page += ": ";
        appendHtmlText(page, list[i].message);
        page += "</li>\n";
    }
    page += "</ul>\n";
}

const char* reasonFill(Reason reason) {
    for (std::size_t i = 0; i < kReasons.size(); ++i) {
        if (kReasons[i] == reason) {
            return kFills[i];
        }
    }
    return "#000";
}

void appendTallyBar(std::string& page, std::string_view label,
                    const std::map<Held, ValueTally>& values, std::string_view attributes) {
    std::size_t total = 0;
    for (const auto& value : values) {
        total += value.second.count;
    }
    page += "<svg class=\"bar\"";
    page += attributes;
    page += " viewBox=\"0 0 1000 20\" preserveAspectRatio=\"none\" role=\"img\" aria-label=\"";
    appendHtmlText(page, label);
    page += "\">\n";
    std::size_t before = 0;
    for (const auto& [held, value] : values) {
        const std::string shownValue = heldValue(held.value, held.written);
        forEachReason(value, [&](Reason reason, const CodeTally& code) {
            const std::size_t x = total == 0 ? 0 : before * 1000 / total;
            const std::size_t x2 = total == 0 ? 0 : (before + code.count) * 1000 / total;
            before += code.count;
            page += "<rect x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" +
                    std::to_string(x2 - x) + "\" height=\"20\" fill=\"" + reasonFill(reason) +
                    "\" data-count=\"" + std::to_string(code.count) + "\"><title>";
            appendHtmlText(page, shownValue);
            page += " " + std::string(reasonCode(reason)) + ": " + std::to_string(code.count) +
                    "</title></rect>\n";
        });
    }
    page += "</svg>\n";
}

} // namespace accelprops
