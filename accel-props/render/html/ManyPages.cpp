// Renders the summary and the diff as HTML pages.
#include "render/html/ManyPages.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/DisplayText.h"
#include "render/html/HtmlPage.h"
#include "render/html/HtmlText.h"
#include "explaining/ReasonCodes.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

// The page's colours, light and dark, and the rest of its style, around
// the style that every page shares (HtmlPage.h).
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

const char* fillOf(std::string_view code) {
    for (std::size_t i = 0; i < kReasons.size(); ++i) {
        if (reasonCode(kReasons[i]) == code) {
            return kFills[i];
        }
    }
    return "#000";
}

void text(std::string& page, const ordered_json& value) {
    appendHtmlText(page, value.is_string() ? value.get<std::string>() : value.dump());
}

void begin(std::string& page, const std::string& title) {
    openPage(page, title, kColours, kStyle);
    page += "<h1>";
    appendHtmlText(page, title);
    page += "</h1>\n";
}

void end(std::string& page) { page += "</main>\n</body>\n</html>\n"; }

std::string valueName(const ordered_json& value) {
    return value.is_null() ? "(none)" : value.get<std::string>();
}

// A value of the summary as its table shows it.
std::string heldName(const ordered_json& entry) {
    const ordered_json& value = entry["value"];
    return heldValue(value.is_null() ? std::nullopt
                                     : std::optional<std::string>(value.get<std::string>()),
                     entry["written"].get<bool>());
}

void listed(std::string& page, const char* heading, const ordered_json& list, std::size_t count) {
    if (count == 0) {
        return;
    }
    page += "<h2>";
    page += heading;
    page += ": " + std::to_string(count);
    if (count > list.size()) {
        page += ", the first " + std::to_string(list.size());
    }
    page += "</h2>\n<ul>\n";
    for (const ordered_json& item : list) {
        page += "<li><code>";
        text(page, item["file"]);
        page += "</code>: ";
        text(page, item["message"]);
        page += "</li>\n";
    }
    page += "</ul>\n";
}

} // namespace

void printSummaryPage(std::ostream& out, const ordered_json& summary) {
    std::string page;
    const std::size_t read = summary["read"].get<std::size_t>();
    const std::size_t profiles = summary["profiles"].get<std::size_t>();
    begin(page,
          "accel-props summary of " + std::to_string(read) + " profile" + (read == 1 ? "" : "s"));
    if (read != profiles) {
        page += "<p role=\"alert\">Interrupted: " + std::to_string(read) + " of " +
                std::to_string(profiles) + " profiles read.</p>\n";
    }
    page += "<table class=\"ends\">\n<thead><tr><th scope=\"col\">How the run ended</th>"
            "<th scope=\"col\" class=\"num\">Profiles</th></tr></thead>\n<tbody>\n";
    for (const auto& [end, count] : summary["ends"].items()) {
        page += "<tr><td><code>" + end + "</code></td><td class=\"num\">" + count.dump() +
                "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    for (const auto& [key, values] : summary["keys"].items()) {
        std::size_t total = 0;
        for (const ordered_json& v : values) {
            total += v["count"].get<std::size_t>();
        }
        page += "<section data-key=\"";
        page += key;
        page += "\">\n<h2>";
        page += key;
        page += "</h2>\n";
        // One bar of 1000 units, a rect per value and code in the table's order.
        page += "<svg class=\"bar\" viewBox=\"0 0 1000 20\" preserveAspectRatio=\"none\" "
                "role=\"img\" aria-label=\"" +
                key + " by value and reason\">\n";
        std::size_t before = 0;
        for (const ordered_json& v : values) {
            for (const auto& [code, c] : v["codes"].items()) {
                const std::size_t count = c["count"].get<std::size_t>();
                const std::size_t x = total == 0 ? 0 : before * 1000 / total;
                const std::size_t x2 = total == 0 ? 0 : (before + count) * 1000 / total;
                before += count;
                page += "<rect x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" +
                        std::to_string(x2 - x) + "\" height=\"20\" fill=\"" + fillOf(code) +
                        "\" data-count=\"" + std::to_string(count) + "\"><title>";
                appendHtmlText(page, heldName(v));
                page += " " + code + ": " + std::to_string(count) + "</title></rect>\n";
            }
        }
        page += "</svg>\n<table>\n<thead><tr><th scope=\"col\" class=\"w-value\">Value</th><th "
                "scope=\"col\" class=\"w-code\">Reason</th><th scope=\"col\" class=\"num "
                "w-count\">Machines</th><th scope=\"col\">For example</th></tr></thead>\n"
                "<tbody>\n";
        for (const ordered_json& v : values) {
            for (const auto& [code, c] : v["codes"].items()) {
                page += "<tr><td>";
                appendHtmlText(page, heldName(v));
                page += "</td><td><span class=\"swatch\" style=\"background:";
                page += fillOf(code);
                page += "\"></span><code>" + code + "</code></td><td class=\"num\">" +
                        c["count"].dump() + "</td><td>";
                bool first = true;
                for (const ordered_json& example : c["examples"]) {
                    page += first ? "<code>" : ", <code>";
                    text(page, example);
                    page += "</code>";
                    first = false;
                }
                page += "</td></tr>\n";
            }
        }
        page += "</tbody>\n</table>\n</section>\n";
    }
    listed(page, "Bad input", summary["badInput"], summary["ends"]["bad-input"].get<std::size_t>());
    listed(page, "Lost with a worker", summary["lostWithWorker"],
           summary["ends"]["worker-died"].get<std::size_t>());
    listed(page, "Skipped by the directory walk", summary["skipped"]["files"],
           summary["skipped"]["count"].get<std::size_t>());
    end(page);
    out << page;
}

void printDiffPage(std::ostream& out, const ordered_json& diff) {
    std::string page;
    begin(page, "accel-props diff");
    page += "<table class=\"runs\">\n<thead><tr><th scope=\"col\">Side</th><th "
            "scope=\"col\">Profile</th><th scope=\"col\">How the run ended</th></tr></thead>\n"
            "<tbody>\n";
    for (const char* side : {"a", "b"}) {
        const ordered_json& run = diff[side];
        page += std::string("<tr class=\"") + (side[0] == 'a' ? "minus" : "plus") + "\"><td>" +
                (side[0] == 'a' ? "&minus; A" : "+ B") + "</td><td><code>";
        text(page, run["file"]);
        page += "</code></td><td><code>" + run["end"].get<std::string>() + "</code>";
        if (!run["message"].is_null()) {
            page += " in " + run["stage"].get<std::string>() + ": ";
            text(page, run["message"]);
        }
        page += "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    page += diff["sameEnd"].get<bool>() ? "" : "<p>The runs ended differently.</p>\n";
    page += diff["equal"].get<bool>() ? "<p>The eight values are equal.</p>\n"
                                      : "<h2>Values that differ</h2>\n";
    const auto changes = [&](const ordered_json& list) {
        page += "<ul>\n";
        for (const ordered_json& change : list) {
            page += "<li><code>";
            text(page, change["fact"]);
            page += "</code>: ";
            if (change.contains("added")) {
                for (const char* what : {"added", "removed"}) {
                    if (change[what].empty()) {
                        continue;
                    }
                    page += std::string(what) + " ";
                    bool first = true;
                    for (const ordered_json& entry : change[what]) {
                        page += first ? "<code>" : ", <code>";
                        text(page, entry);
                        page += "</code>";
                        first = false;
                    }
                    page += " ";
                }
            } else {
                text(page, change["from"]);
                page += " &rarr; ";
                text(page, change["to"]);
            }
            page += "</li>\n";
        }
        page += "</ul>\n";
    };
    for (const ordered_json& d : diff["differing"]) {
        page += "<section data-key=\"" + d["key"].get<std::string>() + "\">\n<h3>" +
                d["key"].get<std::string>() + ": ";
        appendHtmlText(page, valueName(d["a"]["value"]));
        page += " &rarr; ";
        appendHtmlText(page, valueName(d["b"]["value"]));
        page += "</h3>\n<table>\n<tbody>\n";
        for (const char* side : {"a", "b"}) {
            page += std::string("<tr class=\"") + (side[0] == 'a' ? "minus" : "plus") +
                    "\"><td><code>" + d[side]["code"].get<std::string>() + "</code></td><td>";
            text(page, d[side]["text"]);
            page += "</td></tr>\n";
        }
        page += "</tbody>\n</table>\n";
        changes(d["changes"]);
        for (const char* side : {"a", "b"}) {
            if (d["notAsked"][side].empty()) {
                continue;
            }
            page += std::string("<p class=\"") + (side[0] == 'a' ? "minus" : "plus") + "\">" +
                    (side[0] == 'a' ? "&minus; A" : "+ B") + " did not ask: ";
            bool first = true;
            for (const ordered_json& fact : d["notAsked"][side]) {
                page += first ? "<code>" : ", <code>";
                text(page, fact);
                page += "</code>";
                first = false;
            }
            page += ".</p>\n";
        }
        page += "</section>\n";
    }
    if (!diff["answersChanged"].empty()) {
        page += "<h2>Answers that changed no value</h2>\n";
        for (const ordered_json& q : diff["answersChanged"]) {
            page += "<h3>" + q["accelerator"].get<std::string>() + "</h3>\n";
            changes(q["changes"]);
        }
    }
    end(page);
    out << page;
}

} // namespace accelprops
