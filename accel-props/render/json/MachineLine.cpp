// The lines of the summary's JSON Lines.
#include "render/json/MachineLine.h"

#include <cstddef>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/Accelerators.h"
#include "explaining/Explanation.h"
#include "explaining/ReasonCodes.h"
#include "render/json/FactsJson.h"
#include "render/json/JsonText.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

// A line without the run's map, codes and facts.
ordered_json lineOf(const std::string& path, const char* end, const ordered_json& stage,
                    const ordered_json& message) {
    return {{"file", path},   {"end", end},       {"stage", stage},  {"message", message},
            {"map", nullptr}, {"codes", nullptr}, {"facts", nullptr}};
}

std::string oneLineJson(const ordered_json& value) { return jsonText(value, -1); }

} // namespace

std::string machineLine(const std::string& path, const Machine& machine, const Outcome& outcome) {
    const bool completed = machine.ending == MachineEnd::Completed;
    ordered_json line = lineOf(path, endCode(machine.ending),
                               completed ? ordered_json(nullptr) : ordered_json(outcome.stage),
                               completed ? ordered_json(nullptr) : ordered_json(machine.message));
    line["map"] = outcome.params;
    ordered_json codes = ordered_json::object();
    for (std::size_t k = 0; k < kKeys; ++k) {
        codes[keysInMapOrder()[k]] = reasonCode(machine.reasons[k]);
    }
    line["codes"] = std::move(codes);
    ordered_json facts = ordered_json::object();
    for (const KeyExplanation& key : inMapOrder(outcome.reading)) {
        facts[key.property->key] = factsJson(outcome.reading, *key.accelerator, *key.property);
    }
    line["facts"] = std::move(facts);
    return oneLineJson(line);
}

std::string unranLine(const std::string& path, const Machine& machine) {
    return oneLineJson(lineOf(path, endCode(machine.ending), nullptr, machine.message));
}

std::string skippedLine(const Skipped& entry) {
    return oneLineJson(lineOf(entry.path, "skipped", nullptr, entry.why));
}

} // namespace accelprops
