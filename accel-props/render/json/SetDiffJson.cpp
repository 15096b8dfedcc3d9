// Renders the set diff's JSON.
#include "render/json/SetDiffJson.h"

#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "explaining/ReasonCodes.h"
#include "render/json/JsonText.h"
#include "render/json/SummaryJson.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

// A key's state on one side; "end" names a profile that did not run (how a
// profile that ran ended is in "ends", and no part of the state).
ordered_json keyEndJson(const KeyEnd& end) {
    if (!end.ran()) {
        return {{"end", endCode(end.ending)},
                {"value", nullptr},
                {"written", false},
                {"code", nullptr}};
    }
    return {{"end", nullptr},
            {"value", end.held.value ? ordered_json(*end.held.value) : ordered_json(nullptr)},
            {"written", end.held.written},
            {"code", std::string(reasonCode(end.reason))}};
}

ordered_json changesJson(std::size_t count, const std::map<Transition, Grouped>& transitions) {
    ordered_json list = ordered_json::array();
    for (const auto& [transition, group] : transitions) {
        list.push_back({{"a", keyEndJson(transition.first)},
                        {"b", keyEndJson(transition.second)},
                        {"count", group.count},
                        {"examples", group.examples}});
    }
    return {{"count", count}, {"transitions", std::move(list)}};
}

} // namespace

void printSetDiffJson(std::ostream& out, const SetDiff& diff) {
    ordered_json json;
    for (std::size_t s = 0; s < 2; ++s) {
        json[s == 0 ? "a" : "b"] = {
            {"root", diff.roots[s]},
            {"list", diff.lists[s] ? ordered_json(*diff.lists[s]) : ordered_json(nullptr)}};
    }
    json["machines"] = diff.total;
    json["read"] = diff.read;
    json["paired"] = diff.paired;
    json["changed"] = diff.changed;
    json["unchanged"] = diff.paired - diff.changed;
    ordered_json ends = ordered_json::array();
    for (const auto& [pair, group] : diff.ends) {
        ends.push_back({{"a", endCode(pair.first)},
                        {"b", endCode(pair.second)},
                        {"count", group.count},
                        {"examples", group.examples}});
    }
    json["ends"] = std::move(ends);
    ordered_json keys = ordered_json::object();
    for (std::size_t k = 0; k < kKeys; ++k) {
        const KeyChanges& key = diff.keys[k];
        keys[keysInMapOrder()[k]] = {
            {"valueChanged", changesJson(key.valueChanged, key.values)},
            {"reasonChanged", changesJson(key.reasonChanged, key.reasons)}};
    }
    json["keys"] = std::move(keys);
    for (std::size_t s = 0; s < 2; ++s) {
        json[s == 0 ? "onlyA" : "onlyB"] = {{"count", diff.only[s].count},
                                            {"files", diff.only[s].listed}};
    }
    json["shares"] = {{"a", summaryJson(diff.sides[0])}, {"b", summaryJson(diff.sides[1])}};
    out << jsonText(json) << "\n";
}

} // namespace accelprops
