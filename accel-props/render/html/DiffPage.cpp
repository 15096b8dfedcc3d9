// Renders the diff's page.
#include "render/html/DiffPage.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "explaining/ReasonCodes.h"
#include "many/Machine.h"
#include "render/html/HtmlText.h"
#include "render/html/ManyRunsPage.h"
#include "render/json/DiffJson.h"
#include "render/json/JsonText.h"

namespace accelprops {
namespace {

// Each side's row class and its name.
constexpr std::array<const char*, kDiffSides> kSideClasses = {"minus", "plus"};
constexpr std::array<const char*, kDiffSides> kSideNames = {"&minus; A", "+ B"};

// An answer as text: a name as it is, anything else as the JSON writes it.
void appendFact(std::string& page, const FactValue& value) {
    if (const auto* name = std::get_if<std::string>(&value)) {
        appendHtmlText(page, *name);
    } else {
        appendHtmlText(page, jsonText(factValueJson(value), -1));
    }
}

void appendChanges(std::string& page, const std::vector<FactChange>& changes) {
    page += "<ul>\n";
    for (const FactChange& change : changes) {
        page += "<li><code>";
        appendHtmlText(page, change.fact);
        page += "</code>: ";
        if (const auto* value = std::get_if<ValueChange>(&change.change)) {
            appendFact(page, value->from);
            page += " &rarr; ";
            appendFact(page, value->to);
        } else {
            const auto& set = std::get<SetChange>(change.change);
            for (const auto& [what, entries] :
                 {std::pair{"added", &set.added}, std::pair{"removed", &set.removed}}) {
                if (entries->empty()) {
                    continue;
                }
                page += std::string(what) + " ";
                appendCodeList(page, *entries);
                page += " ";
            }
        }
        page += "</li>\n";
    }
    page += "</ul>\n";
}

std::string valueName(const std::optional<std::string>& value) { return value ? *value : "(none)"; }

void appendDiffering(std::string& page, const DifferingKey& d) {
    page += "<section data-key=\"" + d.key + "\">\n<h3>" + d.key + ": ";
    appendHtmlText(page, valueName(d.sides[0].value));
    page += " &rarr; ";
    appendHtmlText(page, valueName(d.sides[1].value));
    page += "</h3>\n<table>\n<tbody>\n";
    for (std::size_t s = 0; s < kDiffSides; ++s) {
        page += std::string("<tr class=\"") + kSideClasses[s] + "\"><td><code>" +
                std::string(reasonCode(d.sides[s].reason)) + "</code></td><td>";
        appendHtmlText(page, d.sides[s].text);
        page += "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    appendChanges(page, d.changes);
    for (std::size_t s = 0; s < kDiffSides; ++s) {
        if (d.notAsked[s].empty()) {
            continue;
        }
        page +=
            std::string("<p class=\"") + kSideClasses[s] + "\">" + kSideNames[s] + " did not ask: ";
        appendCodeList(page, d.notAsked[s]);
        page += ".</p>\n";
    }
    page += "</section>\n";
}

} // namespace

void printDiffPage(std::ostream& out, const RunDiff& diff) {
    std::string page;
    openManyRunsPage(page, "accel-props diff");
    page += "<table class=\"runs\">\n<thead><tr><th scope=\"col\">Side</th><th "
            "scope=\"col\">Profile</th><th scope=\"col\">How the run ended</th></tr></thead>\n"
            "<tbody>\n";
    for (std::size_t s = 0; s < kDiffSides; ++s) {
        const DiffRun& run = diff.runs[s];
        page += std::string("<tr class=\"") + kSideClasses[s] + "\"><td>" + kSideNames[s] +
                "</td><td><code>";
        appendHtmlText(page, run.file);
        page += "</code></td><td><code>" + std::string(endCode(machineEndOf(run.end))) + "</code>";
        if (run.end != RunEnd::Completed) {
            page += " in " + run.stage + ": ";
            appendHtmlText(page, run.message);
        }
        page += "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    page += diff.sameEnd ? "" : "<p>The runs ended differently.</p>\n";
    page += diff.equal ? "<p>The eight values are equal.</p>\n" : "<h2>Values that differ</h2>\n";
    for (const DifferingKey& d : diff.differing) {
        appendDiffering(page, d);
    }
    if (!diff.answersChanged.empty()) {
        page += "<h2>Answers that changed no value</h2>\n";
        for (const AnswersChanged& q : diff.answersChanged) {
            page += "<h3>" + q.accelerator + "</h3>\n";
            appendChanges(page, q.changes);
        }
    }
    closeManyRunsPage(page);
    out << page;
}

} // namespace accelprops
