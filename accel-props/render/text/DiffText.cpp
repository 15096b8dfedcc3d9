// Renders the diff's text.
#include "render/text/DiffText.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/DisplayText.h"
#include "explaining/ReasonCodes.h"
#include "render/json/DiffJson.h"
#include "render/json/JsonText.h"
#include "render/text/EndText.h"

namespace accelprops {
namespace {

// What starts each side's lines.
constexpr std::array<const char*, kDiffSides> kSigns = {"- ", "+ "};

// An answer in the table's words: none, a name in quotes, a call, else as
// the JSON writes it (true, 2).
std::string factText(const FactValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return "none";
    }
    if (const auto* name = std::get_if<std::string>(&value)) {
        return inQuotes(*name);
    }
    if (const auto* thrown = std::get_if<ThrownAt>(&value)) {
        return "call " + std::to_string(thrown->call) + " (" + thrown->op + ")";
    }
    return jsonText(factValueJson(value), -1);
}

// A change in the table's words, e.g. `refusedBy.encoder: added "h264_nvenc"`.
std::string changeText(const FactChange& change) {
    if (const auto* value = std::get_if<ValueChange>(&change.change)) {
        return change.fact + ": " + factText(value->from) + " -> " + factText(value->to);
    }
    const auto& set = std::get<SetChange>(change.change);
    std::string text = change.fact + ":";
    for (const auto& [what, entries] :
         {std::pair{"added", &set.added}, std::pair{"removed", &set.removed}}) {
        if (entries->empty()) {
            continue;
        }
        text += text.back() == ':' ? " " : "; ";
        text += what;
        for (std::size_t i = 0; i < entries->size(); ++i) {
            text += (i == 0 ? " " : ", ") + inQuotes((*entries)[i]);
        }
    }
    return text;
}

std::string valueText(const std::optional<std::string>& value) {
    return value ? shown(*value) : std::string("(none)");
}

} // namespace

void printDiffText(std::ostream& out, const RunDiff& diff) {
    for (std::size_t s = 0; s < kDiffSides; ++s) {
        const DiffRun& run = diff.runs[s];
        out << (s == 0 ? "--- " : "+++ ") << shown(run.file) << ": "
            << endText(run.end, run.stage, run.message, inQuotes, verbatim) << "\n";
    }
    if (diff.equal) {
        out << "the eight values are equal\n";
    }
    if (!diff.sameEnd) {
        out << "the runs ended differently\n";
    }
    for (const DifferingKey& d : diff.differing) {
        out << "\n"
            << d.key << ": " << valueText(d.sides[0].value) << " -> " << valueText(d.sides[1].value)
            << "\n";
        for (std::size_t s = 0; s < kDiffSides; ++s) {
            out << "  " << kSigns[s] << reasonCode(d.sides[s].reason) << ": " << d.sides[s].text
                << "\n";
        }
        for (const FactChange& change : d.changes) {
            out << "  " << changeText(change) << "\n";
        }
        for (std::size_t s = 0; s < kDiffSides; ++s) {
            const std::vector<std::string>& facts = d.notAsked[s];
            for (std::size_t i = 0; i < facts.size(); ++i) {
                out << (i == 0 ? std::string("  ") + kSigns[s] + "not asked: " : std::string(", "))
                    << facts[i] << (i + 1 == facts.size() ? "\n" : "");
            }
        }
    }
    if (!diff.answersChanged.empty()) {
        out << "\nanswers that changed no value:\n";
        for (const AnswersChanged& q : diff.answersChanged) {
            for (const FactChange& change : q.changes) {
                out << "  " << q.accelerator << ": " << changeText(change) << "\n";
            }
        }
    }
}

} // namespace accelprops
