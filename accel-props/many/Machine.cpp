// A machine from its run, and as bytes.
#include "many/Machine.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "common/BadInput.h"
#include "common/DisplayText.h"

namespace accelprops {
namespace {

void putBytes(std::string& out, const std::string& bytes) {
    const auto size = static_cast<std::uint32_t>(bytes.size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out += bytes;
}

std::string takeBytes(std::string_view in, std::size_t& at) {
    std::uint32_t size = 0;
    if (in.size() - at < sizeof size) {
        throw std::runtime_error("a machine's bytes are cut short");
    }
    std::memcpy(&size, in.data() + at, sizeof size);
    at += sizeof size;
    if (in.size() - at < size) {
        throw std::runtime_error("a machine's bytes are cut short");
    }
    std::string bytes(in.substr(at, size));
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

Machine machineOf(const Outcome& outcome) {
    Machine machine;
    machine.ending = machineEndOf(outcome.end);
    if (outcome.end != RunEnd::Completed) {
        machine.message = outcome.message;
    }
    const auto keys = inMapOrder(outcome.reading);
    for (std::size_t k = 0; k < kKeys; ++k) {
        const Explanation& property = *keys[k].property;
        machine.reasons[k] = property.reason;
        if (const auto found = outcome.params.find(property.key); found != outcome.params.end()) {
            machine.values[k] = found->second;
        }
    }
    return machine;
}

namespace {

// A machine's bytes: its line first, as it is, then the rest and the
// rest's size, so that the line is neither copied into the bytes of a
// machine nor out of them (the line of up to kMaxLineBytes, held twice at
// most, and JSON Lines within 10 % of the json summary's cost).
std::size_t restSize(const Machine& machine) {
    std::size_t size = 1 + 4 + machine.message.size() + 4 + machine.page.size() + 4;
    for (const auto& value : machine.values) {
        size += 2 + 4 + (value ? value->size() : 0);
    }
    return size;
}

void putRest(std::string& out, const Machine& machine) {
    const std::size_t lineSize = out.size();
    out.reserve(lineSize + restSize(machine));
    out += static_cast<char>(machine.ending);
    putBytes(out, machine.message);
    for (std::size_t k = 0; k < kKeys; ++k) {
        out += static_cast<char>(machine.reasons[k]);
        out += machine.values[k] ? '1' : '0';
        putBytes(out, machine.values[k].value_or(""));
    }
    putBytes(out, machine.page);
    const auto rest = static_cast<std::uint32_t>(out.size() - lineSize);
    out.append(reinterpret_cast<const char*>(&rest), sizeof rest);
}

} // namespace

std::string serialize(const Machine& machine) {
    std::string out;
    out.reserve(machine.line.size() + restSize(machine));
    out += machine.line;
    putRest(out, machine);
    return out;
}

std::string serialize(Machine&& machine) {
    std::string out = std::move(machine.line);
    putRest(out, machine);
    return out;
}

Machine deserialize(const std::string& bytes) { return deserialize(std::string(bytes)); }

Machine deserialize(std::string&& bytes) {
    std::string_view line;
    Machine machine = deserialize(std::string_view(bytes), line);
    bytes.resize(line.size());
    machine.line = std::move(bytes);
    return machine;
}

Machine deserialize(std::string_view bytes, std::string_view& line) {
    Machine machine;
    std::uint32_t rest = 0;
    if (bytes.size() < sizeof rest) {
        throw std::runtime_error("a machine's bytes are cut short");
    }
    std::memcpy(&rest, bytes.data() + bytes.size() - sizeof rest, sizeof rest);
    if (bytes.size() - sizeof rest < rest || rest == 0) {
        throw std::runtime_error("a machine's bytes are cut short");
    }
    std::size_t at = bytes.size() - sizeof rest - rest;
    const std::size_t lineSize = at;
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
    machine.page = takeBytes(bytes, at);
    line = bytes.substr(0, lineSize);
    return machine;
}

std::optional<Profile> loadMachineProfile(const std::string& path, Machine& machine) {
    try {
        return loadProfile(path);
    } catch (const BadInput& error) {
        machine.ending = MachineEnd::BadInput;
        machine.message = oneLine(error.what());
    } catch (const std::bad_alloc&) {
        machine.ending = MachineEnd::InternalError;
        machine.message = "out of memory";
    }
    return std::nullopt;
}

} // namespace accelprops
