// Renders the diff's JSON.
#include "render/json/DiffJson.h"

#include <array>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "explaining/ReasonCodes.h"
#include "many/Machine.h"
#include "render/json/JsonText.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

constexpr std::array<const char*, kDiffSides> kSideNames = {"a", "b"};

ordered_json changesJson(const std::vector<FactChange>& changes) {
    ordered_json list = ordered_json::array();
    for (const FactChange& c : changes) {
        if (const auto* value = std::get_if<ValueChange>(&c.change)) {
            list.push_back({{"fact", c.fact},
                            {"from", factValueJson(value->from)},
                            {"to", factValueJson(value->to)}});
        } else {
            const auto& set = std::get<SetChange>(c.change);
            list.push_back({{"fact", c.fact}, {"added", set.added}, {"removed", set.removed}});
        }
    }
    return list;
}

ordered_json runJson(const DiffRun& run) {
    const bool completed = run.end == RunEnd::Completed;
    return {{"file", run.file},
            {"end", endCode(machineEndOf(run.end))},
            {"stage", completed ? ordered_json(nullptr) : ordered_json(run.stage)},
            {"message", completed ? ordered_json(nullptr) : ordered_json(run.message)}};
}

ordered_json keySideJson(const DiffKeySide& side) {
    return {{"value", side.value ? ordered_json(*side.value) : ordered_json(nullptr)},
            {"code", reasonCode(side.reason)},
            {"text", side.text}};
}

ordered_json diffJson(const RunDiff& diff) {
    ordered_json differing = ordered_json::array();
    for (const DifferingKey& d : diff.differing) {
        ordered_json item = {{"key", d.key}};
        for (std::size_t s = 0; s < kDiffSides; ++s) {
            item[kSideNames[s]] = keySideJson(d.sides[s]);
        }
        item["changes"] = changesJson(d.changes);
        item["notAsked"] = {{kSideNames[0], d.notAsked[0]}, {kSideNames[1], d.notAsked[1]}};
        differing.push_back(std::move(item));
    }
    ordered_json answersChanged = ordered_json::array();
    for (const AnswersChanged& q : diff.answersChanged) {
        answersChanged.push_back(
            {{"accelerator", q.accelerator}, {"changes", changesJson(q.changes)}});
    }
    return {{kSideNames[0], runJson(diff.runs[0])},
            {kSideNames[1], runJson(diff.runs[1])},
            {"equal", diff.equal},
            {"sameEnd", diff.sameEnd},
            {"differing", std::move(differing)},
            {"answersChanged", std::move(answersChanged)}};
}

} // namespace

ordered_json factValueJson(const FactValue& value) {
    struct ToJson {
        ordered_json operator()(std::monostate) const { return nullptr; }
        ordered_json operator()(bool b) const { return b; }
        ordered_json operator()(std::size_t n) const { return n; }
        ordered_json operator()(const std::string& s) const { return s; }
        ordered_json operator()(const ThrownAt& t) const {
            return {{"call", t.call}, {"op", t.op}};
        }
    };
    return std::visit(ToJson{}, value);
}

void printDiffJson(std::ostream& out, const RunDiff& diff) {
    out << jsonText(diffJson(diff)) << "\n";
}

} // namespace accelprops
