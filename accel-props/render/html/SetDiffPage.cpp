// Renders the set diff's page.
#include "render/html/SetDiffPage.h"

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/DisplayText.h"
#include "explaining/ReasonCodes.h"
#include "render/html/HtmlText.h"
#include "render/html/ManyRunsPage.h"
#include "render/text/SetDiffText.h"

namespace accelprops {
namespace {

constexpr std::array<const char*, 2> kSideNames = {"A", "B"};
constexpr std::array<const char*, 2> kSideIds = {"a", "b"};

void cell(std::string& page, const std::string& text, const char* classes = nullptr) {
    page += classes != nullptr ? std::string("<td class=\"") + classes + "\">" : "<td>";
    appendHtmlText(page, text);
    page += "</td>";
}

// A table of groups, each from one state to another, with its machines and examples.
template <typename Rows>
void transitionTable(std::string& page, const char* attributes, const Rows& rows) {
    page += "<table";
    page += attributes;
    page += ">\n<thead><tr><th scope=\"col\" class=\"w-code\">In A</th><th scope=\"col\" "
            "class=\"w-code\">In B</th><th scope=\"col\" class=\"num w-count\">Machines</th>"
            "<th scope=\"col\">For example</th></tr></thead>\n<tbody>\n";
    for (const auto& [from, to, group] : rows) {
        page += "<tr>";
        cell(page, from, "minus");
        cell(page, to, "plus");
        page += "<td class=\"num\">" + std::to_string(group->count) + "</td><td>";
        appendCodeList(page, group->examples);
        page += "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
}

using Rows = std::vector<std::tuple<std::string, std::string, const Grouped*>>;

Rows transitionRows(const std::map<Transition, Grouped>& transitions) {
    Rows rows;
    for (const auto& [transition, group] : transitions) {
        rows.emplace_back(keyEndText(transition.first), keyEndText(transition.second), &group);
    }
    return rows;
}

void sharesSection(std::string& page, const SetDiff& diff, std::size_t k) {
    const std::string& key = keysInMapOrder()[k];
    page += "<section data-shares=\"" + key + "\">\n<h3>" + key + "</h3>\n";
    for (std::size_t s = 0; s < 2; ++s) {
        page += std::string("<p class=\"side\">") + kSideNames[s] + "</p>\n";
        appendTallyBar(page, key + " in " + kSideNames[s] + " by value and reason",
                       diff.sides[s].keys[k], std::string(" data-side=\"") + kSideIds[s] + "\"");
    }
    page += "<table>\n<thead><tr><th scope=\"col\" class=\"w-value\">Value</th><th scope=\"col\" "
            "class=\"w-code\">Reason</th><th scope=\"col\" class=\"num\">A</th><th scope=\"col\" "
            "class=\"num\">Share in A</th><th scope=\"col\" class=\"num\">B</th><th "
            "scope=\"col\" class=\"num\">Share in B</th></tr></thead>\n<tbody>\n";
    std::array<std::size_t, 2> totals{};
    for (const ShareRow& row : diff.shares(k, totals)) {
        page += "<tr>";
        cell(page, heldValue(row.held.value, row.held.written));
        page += "<td><span class=\"swatch\" style=\"background:";
        page += reasonFill(row.reason);
        page += "\"></span><code>" + std::string(reasonCode(row.reason)) + "</code></td>";
        for (std::size_t s = 0; s < 2; ++s) {
            page += "<td class=\"num\">" + std::to_string(row.count[s]) +
                    "</td><td class=\"num\">" + shareText(row.count[s], totals[s]) + "</td>";
        }
        page += "</tr>\n";
    }
    page += "</tbody>\n</table>\n</section>\n";
}

std::string sideText(const SetDiff& diff, std::size_t s) {
    std::string text = diff.roots[s];
    if (diff.lists[s]) {
        text += " (the profiles listed in " +
                (*diff.lists[s] == "-" ? std::string("standard input") : *diff.lists[s]) + ")";
    }
    return text;
}

} // namespace

void printSetDiffPage(std::ostream& out, const SetDiff& diff) {
    std::string page;
    openManyRunsPage(page, "accel-props diff of two sets");
    if (diff.read != diff.total) {
        page += "<p role=\"alert\">Interrupted: " + std::to_string(diff.read) + " of " +
                std::to_string(diff.total) + " machines read.</p>\n";
    }
    page += "<ul>\n";
    for (std::size_t s = 0; s < 2; ++s) {
        page += std::string("<li class=\"") + (s == 0 ? "minus" : "plus") + "\">" + kSideNames[s] +
                ": <code>";
        appendHtmlText(page, sideText(diff, s));
        page += "</code></li>\n";
    }
    page += "</ul>\n<table class=\"counts\">\n<thead><tr><th scope=\"col\">Machines</th>"
            "<th scope=\"col\" class=\"num\">Count</th></tr></thead>\n<tbody>\n";
    for (const auto& [what, count] :
         {std::pair{"paired", diff.paired}, std::pair{"changed", diff.changed},
          std::pair{"unchanged", diff.paired - diff.changed},
          std::pair{"only in A", diff.only[0].count}, std::pair{"only in B", diff.only[1].count}}) {
        page += std::string("<tr><td>") + what + "</td><td class=\"num\">" + std::to_string(count) +
                "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    if (!diff.ends.empty()) {
        page += "<section data-ends>\n<h2>Runs that ended otherwise</h2>\n";
        Rows rows;
        for (const auto& [ends, group] : diff.ends) {
            rows.emplace_back(endCode(ends.first), endCode(ends.second), &group);
        }
        transitionTable(page, "", rows);
        page += "</section>\n";
    }
    for (std::size_t k = 0; k < kKeys; ++k) {
        const KeyChanges& key = diff.keys[k];
        if (key.valueChanged == 0 && key.reasonChanged == 0) {
            continue;
        }
        const std::string& name = keysInMapOrder()[k];
        page += "<section data-changes=\"";
        page += name;
        page += "\">\n<h2>";
        page += name;
        page += ": " + std::to_string(key.valueChanged) + " changed</h2>\n";
        if (key.valueChanged > 0) {
            transitionTable(page, " data-kind=\"value\"", transitionRows(key.values));
        }
        if (key.reasonChanged > 0) {
            page += "<h3>The same value for another reason: " + std::to_string(key.reasonChanged) +
                    "</h3>\n";
            transitionTable(page, " data-kind=\"reason\"", transitionRows(key.reasons));
        }
        page += "</section>\n";
    }
    for (std::size_t s = 0; s < 2; ++s) {
        const Unpaired& only = diff.only[s];
        if (only.count == 0) {
            continue;
        }
        page += std::string("<section data-only=\"") + kSideIds[s] + "\">\n<h2>Only in " +
                kSideNames[s] + ": " + std::to_string(only.count);
        if (only.count > only.listed.size()) {
            page += ", the first " + std::to_string(only.listed.size());
        }
        page += "</h2>\n<ul>\n";
        for (const std::string& path : only.listed) {
            page += "<li><code>";
            appendHtmlText(page, path);
            page += "</code></li>\n";
        }
        page += "</ul>\n</section>\n";
    }
    page += "<h2>Shares of each value and reason</h2>\n<table class=\"ends\">\n<thead><tr><th "
            "scope=\"col\">How the run ended</th><th scope=\"col\" class=\"num\">A</th><th "
            "scope=\"col\" class=\"num\">B</th></tr></thead>\n<tbody>\n";
    for (std::size_t e = 0; e < kMachineEnds; ++e) {
        page += "<tr><td><code>" + std::string(endCode(static_cast<MachineEnd>(e))) +
                "</code></td><td class=\"num\">" + std::to_string(diff.sides[0].ends[e]) +
                "</td><td class=\"num\">" + std::to_string(diff.sides[1].ends[e]) + "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    for (std::size_t k = 0; k < kKeys; ++k) {
        sharesSection(page, diff, k);
    }
    for (std::size_t s = 0; s < 2; ++s) {
        const Tally& tally = diff.sides[s];
        const std::string in = std::string(" in ") + kSideNames[s];
        appendListed(page, "Bad input" + in, tally.badInput, tally.ended(MachineEnd::BadInput));
        appendListed(page, "Lost with a worker" + in, tally.died,
                     tally.ended(MachineEnd::WorkerDied));
        appendListed(page, "Skipped by the directory walk" + in, tally.skippedListed,
                     tally.skipped);
    }
    closeManyRunsPage(page);
    out << page;
}

} // namespace accelprops
