// Renders the summary's page.
#include "render/html/SummaryPage.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "common/DisplayText.h"
#include "explaining/ReasonCodes.h"
#include "render/html/HtmlText.h"
#include "render/html/ManyRunsPage.h"

namespace accelprops {
namespace {

// One key: its bar and its table.
void keySection(std::string& page, const std::string& key,
                const std::map<Held, ValueTally>& values) {
    page += "<section data-key=\"";
    page += key;
    page += "\">\n<h2>";
    page += key;
    page += "</h2>\n";
    appendTallyBar(page, key + " by value and reason", values);
    page += "<table>\n<thead><tr><th scope=\"col\" class=\"w-value\">Value</th><th "
            "scope=\"col\" class=\"w-code\">Reason</th><th scope=\"col\" class=\"num "
            "w-count\">Machines</th><th scope=\"col\">For example</th></tr></thead>\n"
            "<tbody>\n";
    for (const auto& [held, value] : values) {
        const std::string shownValue = heldValue(held.value, held.written);
        forEachReason(value, [&](Reason reason, const CodeTally& code) {
            page += "<tr><td>";
            appendHtmlText(page, shownValue);
            page += "</td><td><span class=\"swatch\" style=\"background:";
            page += reasonFill(reason);
            page += "\"></span><code>" + std::string(reasonCode(reason)) +
                    "</code></td><td class=\"num\">" + std::to_string(code.count) + "</td><td>";
            appendCodeList(page, code.examples);
            page += "</td></tr>\n";
        });
    }
    page += "</tbody>\n</table>\n</section>\n";
}

} // namespace

void printSummaryPage(std::ostream& out, const Tally& tally) {
    std::string page;
    openManyRunsPage(page, "accel-props summary of " + std::to_string(tally.read) + " profile" +
                               (tally.read == 1 ? "" : "s"));
    if (tally.read != tally.total) {
        page += "<p role=\"alert\">Interrupted: " + std::to_string(tally.read) + " of " +
                std::to_string(tally.total) + " profiles read.</p>\n";
    }
    page += "<table class=\"ends\">\n<thead><tr><th scope=\"col\">How the run ended</th>"
            "<th scope=\"col\" class=\"num\">Profiles</th></tr></thead>\n<tbody>\n";
    for (std::size_t e = 0; e < kMachineEnds; ++e) {
        page += "<tr><td><code>" + std::string(endCode(static_cast<MachineEnd>(e))) +
                "</code></td><td class=\"num\">" + std::to_string(tally.ends[e]) + "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    // Every key, also one that no machine ran to (no profile was read).
    for (std::size_t k = 0; k < kKeys; ++k) {
        keySection(page, keysInMapOrder()[k], tally.keys[k]);
    }
    appendListed(page, "Bad input", tally.badInput, tally.ended(MachineEnd::BadInput));
    appendListed(page, "Lost with a worker", tally.died, tally.ended(MachineEnd::WorkerDied));
    appendListed(page, "Skipped by the directory walk", tally.skippedListed, tally.skipped);
    closeManyRunsPage(page);
    out << page;
}

} // namespace accelprops
