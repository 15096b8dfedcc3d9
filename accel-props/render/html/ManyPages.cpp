// Renders the diff as an HTML page.
#include "render/html/ManyPages.h"

#include <string>

#include "render/html/HtmlText.h"
#include "render/html/ManyRunsPage.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

void text(std::string& page, const ordered_json& value) {
    appendHtmlText(page, value.is_string() ? value.get<std::string>() : value.dump());
}

std::string valueName(const ordered_json& value) {
    return value.is_null() ? "(none)" : value.get<std::string>();
}

} // namespace

void printDiffPage(std::ostream& out, const ordered_json& diff) {
    std::string page;
    openManyRunsPage(page, "accel-props diff");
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
    closeManyRunsPage(page);
    out << page;
}

} // namespace accelprops
