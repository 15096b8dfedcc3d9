// Prints one run of the filler as an aligned table, with its explanations
// and its trace when asked.
#include "render/text/ReportText.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/Accelerators.h"
#include "common/DisplayText.h"
#include "explaining/Explain.h"
#include "explaining/ExplanationText.h"
#include "render/text/EndText.h"
#include "running/Run.h"

namespace accelprops {
namespace {

std::string faultStatus(const Outcome& outcome) {
    if (!outcome.faultFired) {
        return "never reached";
    }
    const auto& thrown = outcome.reading.thrown;
    return thrown ? "thrown at call " + std::to_string(thrown->position) : "thrown";
}

void printTable(std::ostream& out, const Outcome& outcome, bool explain) {
    if (outcome.end != RunEnd::Completed) {
        out << endText(outcome, shown, verbatim) << "\n";
    }
    const std::map<std::string, std::string> reasons =
        explain ? reasonTexts(outcome.reading) : std::map<std::string, std::string>();
    // Two passes over the map, so that a large one is not held a second
    // time as rows: the widths, then the rows.
    if (outcome.params.empty()) {
        out << "(the map is empty)\n";
    }
    std::size_t keyWidth = 0;
    std::size_t valueWidth = 0;
    for (const auto& [key, value] : outcome.params) {
        keyWidth = std::max(keyWidth, shown(key).size());
        valueWidth = std::max(valueWidth, shown(value).size());
    }
    std::string note;
    for (const auto& [key, value] : outcome.params) {
        note.clear();
        const bool ours = isFillerKey(key);
        if (const auto given = outcome.prefilled.find(key); given != outcome.prefilled.end()) {
            note = ours ? "pre-filled " + inQuotes(given->second) : "pre-filled, not the filler's";
        }
        if (const auto reason = reasons.find(key); ours && reason != reasons.end()) {
            note += note.empty() ? "" : "; ";
            note += reason->second;
        }
        out << std::left << std::setw(static_cast<int>(keyWidth + 2)) << shown(key);
        if (note.empty()) {
            out << shown(value) << "\n";
        } else {
            out << std::setw(static_cast<int>(valueWidth + 2)) << shown(value) << note << "\n";
        }
    }
    const std::vector<std::string>& missing = outcome.reading.notWritten;
    if (!missing.empty()) {
        std::string line;
        for (const std::string& key : missing) {
            line += line.empty() ? "" : ", ";
            line += key;
        }
        out << "not written: " << line;
        if (const auto& thrown = outcome.reading.thrown; explain && thrown) {
            out << "; " << thrownText(*thrown);
        }
        out << "\n";
    }
}

void printTrace(std::ostream& out, const Outcome& outcome) {
    std::size_t last = 0;
    for (const simhost::Journal::Record& call : outcome.calls) {
        last = std::max(last, call.position);
    }
    const int width = static_cast<int>(std::to_string(last).size());
    out << "\nhost calls (numbered: the fault positions that \"failure\": {\"call\": n} counts):\n";
    for (const simhost::Journal::Record& call : outcome.calls) {
        out << "  " << std::right << std::setw(width);
        if (call.position == 0) {
            out << "";
        } else {
            out << call.position;
        }
        out << "  " << outcome.calls.answerText(call) << "\n";
    }
    out << "\nreferences (before the filler is created -> after it is destroyed):\n";
    std::size_t nameWidth = 0;
    for (const References& r : outcome.references) {
        nameWidth = std::max(nameWidth, std::string_view(simhost::objectName(r.object)).size());
    }
    for (const References& r : outcome.references) {
        out << "  " << std::left << std::setw(static_cast<int>(nameWidth + 2))
            << simhost::objectName(r.object);
        if (outcome.reading.handedOutNull(r.object)) {
            out << "null (handed out as a null handle)\n";
            continue;
        }
        out << r.before << " -> " << r.after << (r.after == r.before ? "" : "  (not given back)")
            << "\n";
    }
    if (outcome.faultArmed) {
        out << "\nfailure armed at " << *outcome.faultArmed << ": " << faultStatus(outcome) << "\n";
    }
}

} // namespace

void printReportText(std::ostream& out, const Outcome& outcome, bool explain, bool trace) {
    printTable(out, outcome, explain);
    if (trace) {
        printTrace(out, outcome);
    }
}

} // namespace accelprops
