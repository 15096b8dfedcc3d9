#include "Report.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace accelprops {
namespace {

// The keys that the filler writes, in the map's order.
constexpr std::array<std::string_view, 8> kFillerKeys{
    "AMF_AVAILABLE",   "AMF_ENABLED",   "IM_HW_AVAILABLE", "IM_HW_ENABLED",
    "NVDEC_AVAILABLE", "NVDEC_ENABLED", "NVENC_AVAILABLE", "NVENC_ENABLED",
};

bool isFillerKey(std::string_view key) {
    return std::find(kFillerKeys.begin(), kFillerKeys.end(), key) != kFillerKeys.end();
}

// Text as is when it is printable ASCII without spaces at its ends, else quoted.
std::string shown(std::string_view text) {
    const bool plain =
        !text.empty() && text.front() != ' ' && text.back() != ' ' &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    return plain ? std::string(text) : simhost::quoted(text);
}

void printTable(std::ostream& out, const Profile& profile, const Outcome& outcome) {
    if (outcome.error) {
        out << "the host threw in " << outcome.error->stage << ": " << shown(outcome.error->message)
            << "\n";
    }
    struct Row {
        std::string key, value, note;
    };
    std::vector<Row> rows;
    for (const auto& [key, value] : outcome.params) {
        std::string note;
        if (const auto given = profile.params.find(key); given != profile.params.end()) {
            note = isFillerKey(key) ? "pre-filled " + simhost::quoted(given->second)
                                    : "pre-filled, not the filler's";
        }
        rows.push_back({shown(key), shown(value), note});
    }
    if (rows.empty()) {
        out << "(the map is empty)\n";
    }
    std::size_t keyWidth = 0;
    std::size_t valueWidth = 0;
    for (const Row& row : rows) {
        keyWidth = std::max(keyWidth, row.key.size());
        valueWidth = std::max(valueWidth, row.value.size());
    }
    for (const Row& row : rows) {
        out << std::left << std::setw(static_cast<int>(keyWidth + 2)) << row.key;
        if (row.note.empty()) {
            out << row.value << "\n";
        } else {
            out << std::setw(static_cast<int>(valueWidth + 2)) << row.value << row.note << "\n";
        }
    }
    std::string missing;
    for (const std::string_view key : kFillerKeys) {
        if (outcome.params.count(std::string(key)) == 0) {
            missing += missing.empty() ? "" : ", ";
            missing += key;
        }
    }
    if (!missing.empty()) {
        out << "not written: " << missing << "\n";
    }
}

void printTrace(std::ostream& out, const Profile& profile, const Outcome& outcome) {
    std::size_t positions = 0;
    for (const simhost::Call& call : outcome.calls) {
        positions += simhost::isNoThrow(call.op) ? 0U : 1U;
    }
    const int width = static_cast<int>(std::to_string(positions).size());
    out << "\nhost calls (numbered: the fault positions that \"failure\": {\"call\": n} counts):\n";
    std::size_t position = 0;
    for (const simhost::Call& call : outcome.calls) {
        out << "  " << std::right << std::setw(width);
        if (simhost::isNoThrow(call.op)) {
            out << "";
        } else {
            out << ++position;
        }
        out << "  " << call.text() << "\n";
    }
    out << "\nreferences (before the filler is created -> after it is destroyed):\n";
    std::size_t nameWidth = 0;
    for (const References& r : outcome.references) {
        nameWidth = std::max(nameWidth, std::string_view(simhost::objectName(r.object)).size());
    }
    for (const References& r : outcome.references) {
        out << "  " << std::left << std::setw(static_cast<int>(nameWidth + 2))
            << simhost::objectName(r.object) << r.before << " -> " << r.after
            << (r.after == r.before ? "" : "  (not given back)") << "\n";
    }
    if (profile.failure) {
        out << "\nfailure armed at " << describe(*profile.failure) << ": "
            << (outcome.faultFired ? "thrown" : "never reached") << "\n";
    }
}

void printJson(std::ostream& out, const Outcome& outcome, bool trace) {
    using nlohmann::ordered_json;
    ordered_json report;
    report["map"] = ordered_json::object();
    for (const auto& [key, value] : outcome.params) {
        report["map"][key] = value;
    }
    report["failure"] = nullptr;
    if (outcome.error) {
        report["failure"] = {{"stage", outcome.error->stage}, {"message", outcome.error->message}};
    }
    if (trace) {
        ordered_json calls = ordered_json::array();
        for (const simhost::Call& call : outcome.calls) {
            calls.push_back(call.text());
        }
        ordered_json references = ordered_json::object();
        for (const References& r : outcome.references) {
            references[simhost::objectName(r.object)] = {{"before", r.before}, {"after", r.after}};
        }
        report["trace"] = {{"calls", std::move(calls)}, {"references", std::move(references)}};
    }
    out << report.dump(2, ' ', false, ordered_json::error_handler_t::replace) << "\n";
}

} // namespace

void printReport(std::ostream& out, Format format, const Profile& profile, const Outcome& outcome,
                 bool trace) {
    if (format == Format::Json) {
        printJson(out, outcome, trace);
        return;
    }
    printTable(out, profile, outcome);
    if (trace) {
        printTrace(out, profile, outcome);
    }
}

} // namespace accelprops
