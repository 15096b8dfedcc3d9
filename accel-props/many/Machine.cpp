// Reads one profile of many and runs the filler on it.
#include "many/Machine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/BadInput.h"
#include "common/DisplayText.h"
#include "explaining/ReasonCodes.h"
#include "reading/Profile.h"
#include "render/json/FactsJson.h"
#include "render/json/JsonText.h"
#include "running/Run.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

std::string dumpLine(const ordered_json& value) { return jsonText(value, -1); }

ordered_json lineOf(const std::string& path, const char* end, const ordered_json& stage,
                    const ordered_json& message) {
    return {{"file", path},   {"end", end},       {"stage", stage},  {"message", message},
            {"map", nullptr}, {"codes", nullptr}, {"facts", nullptr}};
}

std::size_t keyIndex(const std::string& key) {
    const auto& keys = keysInMapOrder();
    return static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

void putBytes(std::string& out, const std::string& bytes) {
    const auto size = static_cast<std::uint32_t>(bytes.size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out += bytes;
}

std::string takeBytes(const std::string& in, std::size_t& at) {
    std::uint32_t size = 0;
    if (in.size() - at < sizeof size) {
        throw std::runtime_error("a machine's bytes are cut short");
    }
    std::memcpy(&size, in.data() + at, sizeof size);
    at += sizeof size;
    if (in.size() - at < size) {
        throw std::runtime_error("a machine's bytes are cut short");
    }
    std::string bytes = in.substr(at, size);
    at += size;
    return bytes;
}

} // namespace

const char* endCode(MachineEnd ending) {
    switch (ending) {
    case MachineEnd::Completed:
        return "completed";
    case MachineEnd::HostThrew:
        return "host-threw";
    case MachineEnd::InternalError:
        return "internal-error";
    case MachineEnd::BadInput:
        return "bad-input";
    case MachineEnd::WorkerDied:
        return "worker-died";
    }
    return "";
}

MachineEnd machineEndOf(RunEnd end) {
    switch (end) {
    case RunEnd::Completed:
        break;
    case RunEnd::HostThrew:
        return MachineEnd::HostThrew;
    case RunEnd::Internal:
        return MachineEnd::InternalError;
    }
    return MachineEnd::Completed;
}

Machine readMachine(const std::string& path, bool line) {
    Machine machine;
    std::optional<Profile> profile;
    try {
        profile = loadProfile(path);
    } catch (const BadInput& error) {
        machine.ending = MachineEnd::BadInput;
        machine.message = oneLine(error.what());
        if (line) {
            machine.line =
                dumpLine(lineOf(path, endCode(machine.ending), nullptr, machine.message));
        }
        return machine;
    } catch (const std::bad_alloc&) {
        machine.ending = MachineEnd::InternalError;
        machine.message = "out of memory";
        if (line) {
            machine.line =
                dumpLine(lineOf(path, endCode(machine.ending), nullptr, machine.message));
        }
        return machine;
    }
    const Outcome outcome = runFiller(std::move(*profile), line ? Detail::Entries : Detail::Values);
    machine.ending = machineEndOf(outcome.end);
    if (outcome.end != RunEnd::Completed) {
        machine.message = outcome.message;
    }
    const Explanations& run = outcome.reading;
    for (const AcceleratorExplanation& a : run.accelerators) {
        for (const Explanation* e : {&a.available, &a.enabled}) {
            const std::size_t k = keyIndex(e->key);
            machine.reasons[k] = e->reason;
            if (const auto found = outcome.params.find(e->key); found != outcome.params.end()) {
                machine.values[k] = found->second;
            }
        }
    }
    if (!line) {
        return machine;
    }
    ordered_json json =
        lineOf(path, endCode(machine.ending),
               machine.ending == MachineEnd::Completed ? ordered_json(nullptr)
                                                       : ordered_json(outcome.stage),
               machine.ending == MachineEnd::Completed ? ordered_json(nullptr)
                                                       : ordered_json(machine.message));
    json["map"] = outcome.params;
    ordered_json codes = ordered_json::object();
    for (std::size_t k = 0; k < kKeys; ++k) {
        codes[keysInMapOrder()[k]] = reasonCode(machine.reasons[k]);
    }
    json["codes"] = std::move(codes);
    std::map<std::string, ordered_json> byKey;
    for (const AcceleratorExplanation& a : run.accelerators) {
        for (const Explanation* e : {&a.available, &a.enabled}) {
            byKey[e->key] = factsJson(run, a, *e);
        }
    }
    ordered_json facts = ordered_json::object();
    for (auto& [key, value] : byKey) {
        facts[key] = std::move(value);
    }
    json["facts"] = std::move(facts);
    machine.line = dumpLine(json);
    return machine;
}

std::string diedLine(const std::string& path, const std::string& death) {
    return dumpLine(lineOf(path, endCode(MachineEnd::WorkerDied), nullptr, death));
}

std::string skippedLine(const std::string& path, const std::string& why) {
    return dumpLine(lineOf(path, "skipped", nullptr, why));
}

std::string serialize(const Machine& machine) {
    std::string out;
    out += static_cast<char>(machine.ending);
    putBytes(out, machine.message);
    for (std::size_t k = 0; k < kKeys; ++k) {
        out += static_cast<char>(machine.reasons[k]);
        out += machine.values[k] ? '1' : '0';
        putBytes(out, machine.values[k].value_or(""));
    }
    putBytes(out, machine.line);
    return out;
}

Machine deserialize(const std::string& bytes) {
    Machine machine;
    std::size_t at = 0;
    if (bytes.empty()) {
        throw std::runtime_error("a machine's bytes are cut short");
    }
    machine.ending = static_cast<MachineEnd>(bytes[at++]);
    machine.message = takeBytes(bytes, at);
    for (std::size_t k = 0; k < kKeys; ++k) {
        if (bytes.size() - at < 2) {
            throw std::runtime_error("a machine's bytes are cut short");
        }
        machine.reasons[k] = static_cast<Reason>(bytes[at++]);
        const bool held = bytes[at++] == '1';
        std::string value = takeBytes(bytes, at);
        if (held) {
            machine.values[k] = std::move(value);
        }
    }
    machine.line = takeBytes(bytes, at);
    return machine;
}

} // namespace accelprops
