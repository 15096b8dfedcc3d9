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
#include "render/html/SitePages.h"

namespace accelprops {
namespace {

// Where the count of list `list` links in a site: the list's first page.
std::string listTarget(const MachineLists* lists, std::size_t list) {
    return lists != nullptr && list != 0 ? listFile(list, 1) : std::string();
}

// `file` in code, a link to its page in a site (`target`, "" without one).
void fileCode(std::string& page, const std::string& target, const std::string& file) {
    std::string shown = "<code>";
    appendHtmlText(shown, file);
    shown += "</code>";
    appendLinked(page, target, shown);
}

// A list of bad profiles, lost workers or skipped entries; in a site, its
// count links to its list and each file to its page.
void listed(std::string& page, const char* heading, const std::vector<Listed>& list,
            std::size_t count, const MachineLists* lists, std::size_t listNumber) {
    std::vector<std::string> targets;
    if (lists != nullptr) {
        const bool skipped = listNumber == MachineLists::kSkippedList;
        for (const Listed& item : list) {
            targets.push_back(skipped ? skippedFile(item.at + 1) : machineFile(item.at + 1));
        }
    }
    appendListed(page, heading, list, count, listTarget(lists, listNumber), targets);
}

// One key: its bar and its table.
void keySection(std::string& page, std::size_t k, const std::map<Held, ValueTally>& values,
                const MachineLists* lists) {
    const std::string& key = keysInMapOrder()[k];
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
    // Each value named apart: a lambda captures no structured binding in C++17.
    for (const auto& entry : values) {
        const Held& held = entry.first;
        const std::string shownValue = heldValue(held.value, held.written);
        forEachReason(entry.second, [&](Reason reason, const CodeTally& code) {
            page += "<tr><td>";
            appendHtmlText(page, shownValue);
            page += "</td><td><span class=\"swatch\" style=\"background:";
            page += reasonFill(reason);
            page += "\"></span><code>" + std::string(reasonCode(reason)) +
                    "</code></td><td class=\"num\">";
            appendLinked(page, listTarget(lists, lists ? lists->find(k, held, reason) : 0),
                         std::to_string(code.count));
            page += "</td><td>";
            if (lists == nullptr) {
                appendCodeList(page, code.examples);
            } else {
                for (std::size_t i = 0; i < code.examples.size(); ++i) {
                    page += i == 0 ? "" : ", ";
                    fileCode(page, machineFile(code.exampleAt[i] + 1), code.examples[i]);
                }
            }
            page += "</td></tr>\n";
        });
    }
    page += "</tbody>\n</table>\n</section>\n";
}

void summaryPage(std::ostream& out, const Tally& tally, const MachineLists* lists) {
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
        const auto ending = static_cast<MachineEnd>(e);
        page += "<tr><td><code>" + std::string(endCode(ending)) + "</code></td><td class=\"num\">";
        appendLinked(page,
                     tally.ends[e] == 0 ? "" : listTarget(lists, MachineLists::endList(ending)),
                     std::to_string(tally.ends[e]));
        page += "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    // Every key, also one that no machine ran to (no profile was read).
    for (std::size_t k = 0; k < kKeys; ++k) {
        keySection(page, k, tally.keys[k], lists);
    }
    listed(page, "Bad input", tally.badInput, tally.ended(MachineEnd::BadInput), lists,
           MachineLists::endList(MachineEnd::BadInput));
    listed(page, "Lost with a worker", tally.died, tally.ended(MachineEnd::WorkerDied), lists,
           MachineLists::endList(MachineEnd::WorkerDied));
    listed(page, "Skipped by the directory walk", tally.skippedListed, tally.skipped, lists,
           MachineLists::kSkippedList);
    closeManyRunsPage(page);
    out << page;
}

} // namespace

void printSummaryPage(std::ostream& out, const Tally& tally) { summaryPage(out, tally, nullptr); }

void printSummaryPage(std::ostream& out, const Tally& tally, const MachineLists& lists) {
    summaryPage(out, tally, &lists);
}

} // namespace accelprops
