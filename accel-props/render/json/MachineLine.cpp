// The lines of the summary's JSON Lines.
#include "render/json/MachineLine.h"

#include <cstddef>
#include <utility>

#include "common/Accelerators.h"
#include "explaining/Explanation.h"
#include "explaining/ReasonCodes.h"
#include "render/json/FactsJson.h"
#include "render/json/JsonText.h"

namespace accelprops {
namespace {

// The members of every line before "map": its file and how its run ended.
JsonLine lineOf(const std::string& path, const char* end, const std::string* stage,
                const std::string* message, std::string&& room = std::string()) {
    JsonLine line(kMaxLineBytes, std::move(room));
    line.open().key("file").string(path).key("end").plainString(end).key("stage");
    stage != nullptr ? line.string(*stage) : line.null();
    line.key("message");
    message != nullptr ? line.string(*message) : line.null();
    return line;
}

// A line of a profile that did not run: its map, codes and facts are null.
std::string unranLineOf(const std::string& path, const char* end, const std::string& message) {
    JsonLine line = lineOf(path, end, nullptr, &message);
    line.key("map").null().key("codes").null().key("facts").null().close();
    return line.take();
}

} // namespace

std::string machineLine(const std::string& path, const Machine& machine, const Outcome& outcome,
                        std::string&& room) {
    const bool completed = machine.ending == MachineEnd::Completed;
    JsonLine line = lineOf(path, endCode(machine.ending), completed ? nullptr : &outcome.stage,
                           completed ? nullptr : &machine.message, std::move(room));
    line.key("map").open();
    for (const auto& [key, value] : outcome.params) {
        line.key(key).string(value);
    }
    line.close().key("codes").open();
    for (std::size_t k = 0; k < kKeys; ++k) {
        line.plainKey(keysInMapOrder()[k]).plainString(reasonCode(machine.reasons[k]));
    }
    line.close().key("facts").open();
    FactsCopy copy;
    for (const KeyExplanation& key : inMapOrder(outcome.reading)) {
        line.plainKey(key.property->key);
        writeFacts(line, outcome.reading, *key.accelerator, *key.property, &copy);
    }
    line.close().close();
    return line.take();
}

std::string unranLine(const std::string& path, const Machine& machine) {
    return unranLineOf(path, endCode(machine.ending), machine.message);
}

std::string skippedLine(const Skipped& entry) {
    return unranLineOf(entry.path, "skipped", entry.why);
}

} // namespace accelprops
