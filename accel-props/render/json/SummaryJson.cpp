// Renders the summary's JSON.
#include "render/json/SummaryJson.h"

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "explaining/ReasonCodes.h"
#include "render/json/JsonText.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

ordered_json listedJson(const std::vector<Listed>& list) {
    ordered_json items = ordered_json::array();
    for (const Listed& l : list) {
        items.push_back({{"file", l.file}, {"message", l.message}});
    }
    return items;
}

} // namespace

ordered_json summaryJson(const Tally& tally) {
    ordered_json summary;
    summary["profiles"] = tally.total;
    summary["read"] = tally.read;
    ordered_json ends = ordered_json::object();
    for (std::size_t e = 0; e < kMachineEnds; ++e) {
        ends[endCode(static_cast<MachineEnd>(e))] = tally.ends[e];
    }
    summary["ends"] = std::move(ends);
    ordered_json keys = ordered_json::object();
    for (std::size_t k = 0; k < kKeys; ++k) {
        ordered_json values = ordered_json::array();
        for (const auto& [held, value] : tally.keys[k]) {
            ordered_json codes = ordered_json::object();
            forEachReason(value, [&](Reason reason, const CodeTally& code) {
                codes[std::string(reasonCode(reason))] = {{"count", code.count},
                                                          {"examples", code.examples}};
            });
            values.push_back(
                {{"value", held.value ? ordered_json(*held.value) : ordered_json(nullptr)},
                 {"written", held.written},
                 {"count", value.count},
                 {"codes", std::move(codes)}});
        }
        keys[keysInMapOrder()[k]] = std::move(values);
    }
    summary["keys"] = std::move(keys);
    summary["badInput"] = listedJson(tally.badInput);
    summary["lostWithWorker"] = listedJson(tally.died);
    summary["skipped"] = {{"count", tally.skipped}, {"files", listedJson(tally.skippedListed)}};
    summary["paths"] =
        tally.paths ? ordered_json{{"first", tally.paths->first}, {"last", tally.paths->last}}
                    : ordered_json(nullptr);
    return summary;
}

void printSummaryJson(std::ostream& out, const Tally& tally) {
    out << jsonText(summaryJson(tally)) << "\n";
}

} // namespace accelprops
