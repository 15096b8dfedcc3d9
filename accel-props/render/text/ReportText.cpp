// Prints one run of the filler as a table or as JSON, with its trace and
// explanations when asked.
#include "render/text/ReportText.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/Accelerators.h"
#include "common/DisplayText.h"
#include "render/json/JsonText.h"
#include "render/text/EndText.h"
#include "explaining/Explain.h"
#include "explaining/ExplanationText.h"
#include "explaining/ReasonCodes.h"
#include "running/Run.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

bool handedOutNull(const Outcome& outcome, simhost::Object object) {
    switch (object) {
    case simhost::Object::Factory:
        return outcome.reading.nullFactory;
    case simhost::Object::EncoderPolicy:
        return outcome.reading.nullPolicy[index(Side::Encoder)];
    case simhost::Object::DecoderPolicy:
        return outcome.reading.nullPolicy[index(Side::Decoder)];
    }
    return false;
}

// The explanations with the entries that their reasons name, as the run
// read them or read again into `again`; null unless the report explains.
const Explanations* explained(const ReportOptions& options, const Outcome& outcome,
                              std::optional<Explanations>& again) {
    if (!options.explain) {
        return nullptr;
    }
    if (outcome.reading.detail == Detail::Entries) {
        return &outcome.reading;
    }
    again = explain(outcome.calls, outcome.prefilled, outcome.params, outcome.end == RunEnd::Internal,
                    Detail::Entries);
    return &*again;
}

std::string faultStatus(const Outcome& outcome) {
    if (!outcome.faultFired) {
        return "never reached";
    }
    const auto& thrown = outcome.reading.thrown;
    return thrown ? "thrown at call " + std::to_string(thrown->position) : "thrown";
}

void printTable(std::ostream& out, const ReportOptions& options, const Outcome& outcome) {
    if (outcome.end != RunEnd::Completed) {
        out << endText(outcome, shown, verbatim) << "\n";
    }
    std::optional<Explanations> again;
    const Explanations* explanations = explained(options, outcome, again);
    const std::map<std::string, std::string> reasons =
        explanations ? reasonTexts(*explanations) : std::map<std::string, std::string>();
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
        if (const auto& thrown = outcome.reading.thrown; options.explain && thrown) {
            out << "; " << describe(*thrown);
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
        if (handedOutNull(outcome, r.object)) {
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

// A call's result as a JSON value: a count, a bool, a name, a list of names,
// the object handed out or null.
ordered_json resultJson(const simhost::Journal& calls, const simhost::Journal::Record& call) {
    using Kind = simhost::AnswerKind;
    switch (call.kind) {
    case Kind::Bool:
        return call.value;
    case Kind::Entries:
        return call.answer;
    case Kind::Handle:
        return call.value
                   ? ordered_json(simhost::objectName(static_cast<simhost::Object>(call.answer)))
                   : ordered_json(nullptr);
    case Kind::Name:
        return std::string(calls.name(call));
    case Kind::NameList: {
        ordered_json names = ordered_json::array();
        for (std::size_t k = 0; k < call.listSize; ++k) {
            names.push_back(std::string(calls.listItem(call, k)));
        }
        return names;
    }
    case Kind::None:
    case Kind::Threw:
        break;
    }
    return nullptr;
}

// `value` as dump(2) writes it at `depth` levels of nesting.
std::string dumped(const ordered_json& value, std::size_t depth) {
    const std::string text = jsonText(value);
    const std::string indent(2 * depth, ' ');
    std::string out;
    out.reserve(text.size());
    // dump() escapes the newlines inside strings: each one left is a line's end.
    std::size_t from = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         from = end + 1, end = text.find('\n', from)) {
        out.append(text, from, end + 1 - from);
        out += indent;
    }
    out.append(text.data() + from, text.size() - from);
    return out;
}

// Writes a JSON object member by member, laid out as dump(2) lays it out
// at `depth` levels of nesting, so that no whole tree of a large report is
// held: the 40-times-the-input bound on 64 MiB of params, and the 256 MB
// bound on the reasons of 60,000 refused entries.
class ObjectWriter {
public:
    ObjectWriter(std::ostream& out, std::size_t depth) : out_(out), depth_(depth) { out_ << "{"; }

    // Starts the member `key`; its value is written next, at depth() + 1.
    std::ostream& key(std::string_view key) {
        out_ << (empty_ ? "\n" : ",\n") << std::string(2 * (depth_ + 1), ' ')
             << jsonText(ordered_json(key)) << ": ";
        empty_ = false;
        return out_;
    }
    void member(std::string_view name, const ordered_json& value) {
        key(name) << dumped(value, depth_ + 1);
    }
    // A map of strings as an object.
    void member(std::string_view name, const std::map<std::string, std::string>& map) {
        ObjectWriter object(key(name), depth_ + 1);
        for (const auto& [k, value] : map) {
            object.key(k) << jsonText(ordered_json(value));
        }
        object.close();
    }
    void close() {
        if (!empty_) {
            out_ << "\n" << std::string(2 * depth_, ' ');
        }
        out_ << "}";
    }

private:
    std::ostream& out_;
    std::size_t depth_;
    bool empty_ = true;
};

// The report's "reasons": each of the filler's eight keys, in the map's order.
void writeReasons(ObjectWriter& reasons, const Explanations& run) {
    std::map<std::string_view, std::pair<const AcceleratorExplanation*, const Explanation*>> byKey;
    for (const AcceleratorExplanation& a : run.accelerators) {
        for (const Explanation* e : {&a.available, &a.enabled}) {
            byKey[e->key] = {&a, e};
        }
    }
    for (const auto& [key, property] : byKey) {
        reasons.member(key, reasonJson(run, *property.first, *property.second));
    }
}

// The trace's calls, one by one.
void writeCalls(std::ostream& out, const simhost::Journal& calls) {
    out << (calls.empty() ? "[]" : "[\n");
    bool first = true;
    for (const simhost::Journal::Record& call : calls) {
        ordered_json entry = {
            {"position", call.position == 0 ? ordered_json(nullptr) : ordered_json(call.position)},
            {"call", calls.text(call)}};
        if (call.kind == simhost::AnswerKind::Threw) {
            entry["threw"] = true;
        } else if (call.kind != simhost::AnswerKind::None) {
            entry["result"] = resultJson(calls, call);
        }
        out << (first ? "" : ",\n") << "      " << dumped(entry, 3);
        first = false;
    }
    out << (calls.empty() ? "" : "\n    ]");
}

void printJson(std::ostream& out, const ReportOptions& options, const Outcome& outcome) {
    ObjectWriter report(out, 0);
    report.member("map", outcome.params);
    report.member("prefilled", outcome.prefilled);
    report.member("notWritten", outcome.reading.notWritten);
    ordered_json failure = nullptr;
    if (outcome.end == RunEnd::HostThrew) {
        failure = {{"stage", outcome.stage}, {"message", outcome.message}};
    }
    report.member("failure", failure);
    ordered_json internalError = nullptr;
    if (outcome.end == RunEnd::Internal) {
        internalError = {{"stage", outcome.stage}, {"message", outcome.message}};
    }
    report.member("internalError", internalError);
    const auto& thrown = outcome.reading.thrown;
    ordered_json fault = nullptr;
    if (outcome.faultArmed) {
        fault = {{"armed", *outcome.faultArmed},
                 {"status", outcome.faultFired ? "thrown" : "never reached"}};
        if (outcome.faultFired && thrown) {
            fault["call"] = thrown->position;
            fault["op"] = simhost::opName(thrown->op);
        }
    }
    report.member("fault", fault);
    std::optional<Explanations> again;
    if (const Explanations* explanations = explained(options, outcome, again)) {
        report.member("explanations", reasonTexts(*explanations));
        ObjectWriter reasons(report.key("reasons"), 1);
        writeReasons(reasons, *explanations);
        reasons.close();
    }
    if (options.trace) {
        ordered_json references = ordered_json::object();
        for (const References& r : outcome.references) {
            references[simhost::objectName(r.object)] =
                handedOutNull(outcome, r.object)
                    ? ordered_json(nullptr)
                    : ordered_json{{"before", r.before}, {"after", r.after}};
        }
        ObjectWriter trace(report.key("trace"), 1);
        writeCalls(trace.key("calls"), outcome.calls);
        trace.member("references", references);
        trace.close();
    }
    report.close();
    out << "\n";
}

} // namespace

void printReport(std::ostream& out, const ReportOptions& options, const Outcome& outcome) {
    if (options.format == Format::Json) {
        printJson(out, options, outcome);
        return;
    }
    printTable(out, options, outcome);
    if (options.trace) {
        printTrace(out, outcome);
    }
}

} // namespace accelprops
