// Prints one run of the filler as a table or as JSON, with its trace and
// explanations when asked.
#include "Report.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Accelerators.h"
#include "Explain.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

// The keys that the filler writes, in the map's order.
std::vector<std::string> fillerKeys() {
    // The keys are gathered accelerator by accelerator, so they need the sort to come out in byte
    // order.
    std::vector<std::string> keys;
    for (const Accelerator& a : kAccelerators) {
        keys.push_back(availableKey(a));
        keys.push_back(enabledKey(a));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The key list is built on the first call and kept, since printTable asks once for each entry of
// the map.
bool isFillerKey(const std::string& key) {
    static const std::vector<std::string> keys = fillerKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Text as is when it is printable ASCII without spaces at its ends, else quoted.
std::string shown(std::string_view text) {
    const bool plain =
        !text.empty() && text.front() != ' ' && text.back() != ' ' &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    return plain ? std::string(text) : simhost::quoted(text);
}

// Whether the host handed `object` out as a null handle during the run.
bool handedOutNull(const Outcome& outcome, simhost::Object object) {
    simhost::Op op = simhost::Op::GetCodecFactory;
    if (object == simhost::Object::EncoderPolicy) {
        op = simhost::Op::GetEncoderPolicy;
    } else if (object == simhost::Object::DecoderPolicy) {
        op = simhost::Op::GetDecoderPolicy;
    }
    return std::any_of(outcome.calls.begin(), outcome.calls.end(), [op](const simhost::Call& c) {
        return c.op == op && c.result.kind == simhost::Result::Kind::Handle && !c.result.value;
    });
}

std::string faultStatus(const Outcome& outcome, const std::optional<ThrownCall>& thrown) {
    if (!outcome.faultFired) {
        return "never reached";
    }
    return thrown ? "thrown at call " + std::to_string(thrown->position) : "thrown";
}

void printTable(std::ostream& out, const ReportOptions& options, const Profile& profile,
                const Outcome& outcome, const std::map<std::string, std::string>& reasons) {
    if (outcome.error) {
        out << "the host threw in " << outcome.error->stage << ": " << shown(outcome.error->message)
            << "\n";
    }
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
        if (const auto given = profile.params.find(key); given != profile.params.end()) {
            note = ours ? "pre-filled " + simhost::quoted(given->second)
                        : "pre-filled, not the filler's";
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
    const std::vector<std::string> missing = keysNotWritten(outcome.calls);
    if (!missing.empty()) {
        std::string line;
        for (const std::string& key : missing) {
            line += line.empty() ? "" : ", ";
            line += key;
        }
        out << "not written: " << line;
        if (const auto thrown = thrownCall(outcome.calls); options.explain && thrown) {
            out << "; " << describe(*thrown);
        }
        out << "\n";
    }
}

void printTrace(std::ostream& out, const Profile& profile, const Outcome& outcome) {
    const std::vector<std::size_t> positions = faultPositions(outcome.calls);
    const std::size_t last =
        positions.empty() ? 0 : *std::max_element(positions.begin(), positions.end());
    const int width = static_cast<int>(std::to_string(last).size());
    out << "\nhost calls (numbered: the fault positions that \"failure\": {\"call\": n} counts):\n";
    for (std::size_t i = 0; i < outcome.calls.size(); ++i) {
        out << "  " << std::right << std::setw(width);
        if (positions[i] == 0) {
            out << "";
        } else {
            out << positions[i];
        }
        out << "  " << outcome.calls[i].answerText() << "\n";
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
    if (profile.failure) {
        out << "\nfailure armed at " << describe(*profile.failure) << ": "
            << faultStatus(outcome, thrownCall(outcome.calls)) << "\n";
    }
}

// A call's result as a JSON value: a count, a bool, a name, a list of names,
// the object handed out or null.
ordered_json resultJson(const simhost::Result& result) {
    using Kind = simhost::Result::Kind;
    switch (result.kind) {
    case Kind::Bool:
        return result.value;
    case Kind::Entries:
        return result.count;
    case Kind::Handle:
        return result.value && !result.names.empty() ? ordered_json(result.names.front())
                                                     : ordered_json(nullptr);
    case Kind::Name:
        return result.names.empty() ? ordered_json("") : ordered_json(result.names.front());
    case Kind::NameList:
        return result.names;
    case Kind::None:
    case Kind::Threw:
        break;
    }
    return nullptr;
}

// `value` as dump(2) writes it at `depth` levels of nesting.
std::string dumped(const ordered_json& value, std::size_t depth) {
    const std::string text = value.dump(2, ' ', false, ordered_json::error_handler_t::replace);
    const std::string indent(2 * depth, ' ');
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        if (c == '\n') { // dump() escapes the newlines inside strings
            out += indent;
        }
    }
    return out;
}

void printJson(std::ostream& out, const ReportOptions& options, const Profile& profile,
               const Outcome& outcome, const std::map<std::string, std::string>& reasons) {
    ordered_json report;
    // Made from the maps whole: adding member by member would search the
    // object for each key.
    report["map"] = outcome.params;
    report["prefilled"] = profile.params;
    report["notWritten"] = keysNotWritten(outcome.calls);
    report["failure"] = nullptr;
    if (outcome.error) {
        report["failure"] = {{"stage", outcome.error->stage}, {"message", outcome.error->message}};
    }
    const std::optional<ThrownCall> thrown = thrownCall(outcome.calls);
    report["fault"] = nullptr;
    if (profile.failure) {
        ordered_json fault = {{"armed", describe(*profile.failure)},
                              {"status", outcome.faultFired ? "thrown" : "never reached"}};
        if (outcome.faultFired && thrown) {
            fault["call"] = thrown->position;
            fault["op"] = simhost::opName(thrown->op);
        }
        report["fault"] = std::move(fault);
    }
    if (options.explain) {
        report["explanations"] = reasons;
    }
    // The members are written one by one, and the trace's calls one by one,
    // each laid out as dump(2) lays out the whole: a long trace is not held
    // as one document.
    out << "{";
    const char* separator = "\n";
    for (const auto& [key, value] : report.items()) {
        out << separator << "  " << dumped(ordered_json(key), 1) << ": " << dumped(value, 1);
        separator = ",\n";
    }
    if (options.trace) {
        out << separator << "  \"trace\": {\n    \"calls\": ";
        const std::vector<std::size_t> positions = faultPositions(outcome.calls);
        out << (outcome.calls.empty() ? "[]" : "[\n");
        for (std::size_t i = 0; i < outcome.calls.size(); ++i) {
            const simhost::Call& call = outcome.calls[i];
            ordered_json entry = {{"position", positions[i] == 0 ? ordered_json(nullptr)
                                                                 : ordered_json(positions[i])},
                                  {"call", call.text()}};
            if (call.result.kind == simhost::Result::Kind::Threw) {
                entry["threw"] = true;
            } else if (call.result.kind != simhost::Result::Kind::None) {
                entry["result"] = resultJson(call.result);
            }
            out << (i == 0 ? "" : ",\n") << "      " << dumped(entry, 3);
        }
        out << (outcome.calls.empty() ? "" : "\n    ]");
        ordered_json references = ordered_json::object();
        for (const References& r : outcome.references) {
            references[simhost::objectName(r.object)] =
                handedOutNull(outcome, r.object)
                    ? ordered_json(nullptr)
                    : ordered_json{{"before", r.before}, {"after", r.after}};
        }
        out << ",\n    \"references\": " << dumped(references, 2) << "\n  }";
    }
    out << "\n}\n";
}

} // namespace

void printReport(std::ostream& out, const ReportOptions& options, const Profile& profile,
                 const Outcome& outcome) {
    std::map<std::string, std::string> reasons;
    if (options.explain) {
        reasons = explainRun(outcome.calls, outcome.params);
    }
    if (options.format == Format::Json) {
        printJson(out, options, profile, outcome, reasons);
        return;
    }
    printTable(out, options, profile, outcome, reasons);
    if (options.trace) {
        printTrace(out, profile, outcome);
    }
}

} // namespace accelprops
