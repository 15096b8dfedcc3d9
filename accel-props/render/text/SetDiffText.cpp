// Renders the set diff's table.
#include "render/text/SetDiffText.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/DisplayText.h"
#include "explaining/ReasonCodes.h"
#include "render/text/SummaryText.h"

namespace accelprops {
namespace {

constexpr std::array<const char*, 2> kSideNames = {"A", "B"};

std::string examplesText(const std::vector<std::string>& examples) {
    std::string text;
    for (std::size_t e = 0; e < examples.size(); ++e) {
        text += (e == 0 ? "" : ", ") + shown(examples[e]);
    }
    return text;
}

// The rows of one table: from, to, count, examples, aligned together.
struct Row {
    std::string from;
    std::string to;
    const Grouped* group;
};

void printRows(std::ostream& out, const std::vector<Row>& rows, std::size_t fromWidth,
               std::size_t toWidth, std::size_t countWidth) {
    for (const Row& row : rows) {
        out << "  " << std::left << std::setw(static_cast<int>(fromWidth)) << row.from << " -> "
            << std::setw(static_cast<int>(toWidth)) << row.to << std::right << "  "
            << std::setw(static_cast<int>(countWidth)) << row.group->count << "  e.g. "
            << examplesText(row.group->examples) << "\n";
    }
}

std::vector<Row> transitionRows(const std::map<Transition, Grouped>& transitions) {
    std::vector<Row> rows;
    rows.reserve(transitions.size());
    for (const auto& [transition, group] : transitions) {
        rows.push_back({keyEndText(transition.first), keyEndText(transition.second), &group});
    }
    return rows;
}

void widen(const std::vector<Row>& rows, std::size_t& from, std::size_t& to, std::size_t& count) {
    for (const Row& row : rows) {
        from = std::max(from, row.from.size());
        to = std::max(to, row.to.size());
        count = std::max(count, std::to_string(row.group->count).size());
    }
}

std::string sideText(const SetDiff& diff, std::size_t s) {
    std::string text = shown(diff.roots[s]);
    if (diff.lists[s]) {
        text += " (the profiles listed in " +
                (*diff.lists[s] == "-" ? std::string("standard input") : shown(*diff.lists[s])) +
                ")";
    }
    return text;
}

void printShares(std::ostream& out, const SetDiff& diff) {
    for (std::size_t s = 0; s < 2; ++s) {
        out << (s == 0 ? "\nshares of " : "shares of ") << kSideNames[s] << ": "
            << tallyEndsText(diff.sides[s]) << "\n";
    }
    for (std::size_t k = 0; k < kKeys; ++k) {
        std::array<std::size_t, 2> totals{};
        const std::vector<ShareRow> rows = diff.shares(k, totals);
        if (rows.empty()) {
            continue;
        }
        std::vector<std::array<std::string, 6>> cells;
        cells.reserve(rows.size());
        std::array<std::size_t, 6> widths{};
        for (const ShareRow& row : rows) {
            cells.push_back({heldValue(row.held.value, row.held.written),
                             std::string(reasonCode(row.reason)), std::to_string(row.count[0]),
                             shareText(row.count[0], totals[0]), std::to_string(row.count[1]),
                             shareText(row.count[1], totals[1])});
        }
        for (const auto& row : cells) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                widths[c] = std::max(widths[c], row[c].size());
            }
        }
        // The columns of each side under its letter.
        const std::size_t sideWidth = std::max<std::size_t>(widths[2] + 2 + widths[3], 1);
        const std::size_t sideWidthB = std::max<std::size_t>(widths[4] + 2 + widths[5], 1);
        out << "\n"
            << std::left << std::setw(static_cast<int>(2 + widths[0] + 2 + widths[1]))
            << keysInMapOrder()[k] << "  " << std::right << std::setw(static_cast<int>(sideWidth))
            << "A"
            << "    " << std::setw(static_cast<int>(sideWidthB)) << "B"
            << "\n";
        for (const auto& row : cells) {
            out << "  " << std::left << std::setw(static_cast<int>(widths[0])) << row[0] << "  "
                << std::setw(static_cast<int>(widths[1])) << row[1] << std::right;
            for (std::size_t c = 2; c < row.size(); ++c) {
                out << (c == 4 ? "    " : "  ") << std::setw(static_cast<int>(widths[c])) << row[c];
            }
            out << "\n";
        }
    }
}

} // namespace

std::string keyEndText(const KeyEnd& end) {
    if (!end.ran()) {
        return std::string("(") + endCode(end.ending) + ")";
    }
    return heldValue(end.held.value, end.held.written) + " " + std::string(reasonCode(end.reason));
}

std::string shareText(std::size_t count, std::size_t total) {
    if (total == 0) {
        return "-";
    }
    const std::size_t permille = (count * 2000 + total) / (2 * total);
    return std::to_string(permille / 10) + "." + std::to_string(permille % 10) + "%";
}

void printSetDiffText(std::ostream& out, const SetDiff& diff) {
    out << "--- " << sideText(diff, 0) << "\n+++ " << sideText(diff, 1) << "\n";
    out << diff.read << (diff.read == 1 ? " machine" : " machines");
    if (diff.read != diff.total) {
        out << " of " << diff.total;
    }
    out << ": " << diff.paired << " paired, " << diff.changed << " changed, "
        << diff.paired - diff.changed << " unchanged, " << diff.only[0].count << " only in A, "
        << diff.only[1].count << " only in B\n";
    if (!diff.ends.empty()) {
        std::vector<Row> rows;
        for (const auto& [ends, group] : diff.ends) {
            rows.push_back({endCode(ends.first), endCode(ends.second), &group});
        }
        std::size_t from = 0;
        std::size_t to = 0;
        std::size_t count = 0;
        widen(rows, from, to, count);
        out << "\nruns that ended otherwise:\n";
        printRows(out, rows, from, to, count);
    }
    for (std::size_t k = 0; k < kKeys; ++k) {
        const KeyChanges& key = diff.keys[k];
        if (key.valueChanged == 0 && key.reasonChanged == 0) {
            continue;
        }
        const std::vector<Row> values = transitionRows(key.values);
        const std::vector<Row> reasons = transitionRows(key.reasons);
        std::size_t from = 0;
        std::size_t to = 0;
        std::size_t count = 0;
        widen(values, from, to, count);
        widen(reasons, from, to, count);
        out << "\n" << keysInMapOrder()[k] << ": " << key.valueChanged << " changed\n";
        printRows(out, values, from, to, count);
        if (key.reasonChanged > 0) {
            out << "  the same value for another reason: " << key.reasonChanged << "\n";
            printRows(out, reasons, from, to, count);
        }
    }
    for (std::size_t s = 0; s < 2; ++s) {
        const Unpaired& only = diff.only[s];
        if (only.count == 0) {
            continue;
        }
        out << "\nonly in " << kSideNames[s] << ": " << only.count
            << (only.count > only.listed.size()
                    ? ", the first " + std::to_string(only.listed.size())
                    : "")
            << "\n";
        for (const std::string& path : only.listed) {
            out << "  " << shown(path) << "\n";
        }
    }
    printShares(out, diff);
    for (std::size_t s = 0; s < 2; ++s) {
        printTallyLists(out, diff.sides[s], std::string(" in ") + kSideNames[s]);
    }
}

} // namespace accelprops
