// Prints one run of the filler as JSON, member by member, with its
// explanations and its trace when asked.
#include "render/json/ReportJson.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "explaining/ExplanationText.h"
#include "render/json/FactsJson.h"
#include "render/json/JsonText.h"
#include "running/Run.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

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
    for (const KeyExplanation& k : inMapOrder(run)) {
        reasons.member(k.property->key, reasonJson(run, *k.accelerator, *k.property));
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

} // namespace

void printReportJson(std::ostream& out, const Outcome& outcome, bool explain, bool trace) {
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
    if (explain) {
        report.member("explanations", reasonTexts(outcome.reading));
        ObjectWriter reasons(report.key("reasons"), 1);
        writeReasons(reasons, outcome.reading);
        reasons.close();
    }
    if (trace) {
        ordered_json references = ordered_json::object();
        for (const References& r : outcome.references) {
            references[simhost::objectName(r.object)] =
                outcome.reading.handedOutNull(r.object)
                    ? ordered_json(nullptr)
                    : ordered_json{{"before", r.before}, {"after", r.after}};
        }
        ObjectWriter traced(report.key("trace"), 1);
        writeCalls(traced.key("calls"), outcome.calls);
        traced.member("references", references);
        traced.close();
    }
    report.close();
    out << "\n";
}

} // namespace accelprops
