// One profile of many, read and run as a single run does: how the run
// ended, each of the filler's keys with the value the map holds and its
// reason, and the line that the summary's JSON Lines give it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/Accelerators.h"
#include "explaining/Explanation.h"
#include "running/Run.h"

namespace accelprops {

// How a profile's run ended, as the summary counts it.
enum class MachineEnd : std::uint8_t { Completed, HostThrew, InternalError, BadInput, WorkerDied };
inline constexpr std::size_t kMachineEnds = 5;
// "completed", "host-threw", "internal-error", "bad-input", "worker-died"
const char* endCode(MachineEnd ending);
// How a run that was read and started ended.
MachineEnd machineEndOf(RunEnd end);

struct Machine {
    MachineEnd ending = MachineEnd::Completed;
    // BadInput: the one line a single run gives, without the program's
    // name; HostThrew: the host's message; InternalError, WorkerDied: what
    // went wrong.
    std::string message;
    // By the keys' order (the map's): the value the map holds, nullopt
    // when it holds none, and the reason's code; for a run that ended.
    std::array<std::optional<std::string>, kKeys> values;
    std::array<Reason, kKeys> reasons{};
    std::string line; // with the JSON Lines: the machine's line, no "\n"
};


// Reads and runs the profile at `path`; with `line`, the JSON line too.
Machine readMachine(const std::string& path, bool line);
// The line of a profile whose worker died.
std::string diedLine(const std::string& path, const std::string& death);
// The line of an entry that the directory walk does not read, and why.
std::string skippedLine(const std::string& path, const std::string& why);

// Machines cross between processes as bytes.
std::string serialize(const Machine& machine);
Machine deserialize(const std::string& bytes);

} // namespace accelprops
