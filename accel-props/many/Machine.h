// One profile of many, as the summary counts it: how its run ended and each
// of the filler's keys with the value the map holds and its reason. A
// machine crosses from the worker that ran it to the summary as bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/Accelerators.h"
#include "explaining/Explanation.h"
#include "reading/Profile.h"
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
    // With the JSON Lines: the machine's line as its worker rendered it
    // (render/json/MachineLine.h), no "\n".
    std::string line;
    // With a site of pages: the machine's page as its worker rendered it
    // (render/html/MachinePage.h).
    std::string page;
};

// The machine of a profile that was read and run.
Machine machineOf(const Outcome& outcome);

// The profile at `path`, read as one of many: nullopt when it cannot be,
// with `machine` ended as bad input (its one line) or an internal error
// (memory ran out).
std::optional<Profile> loadMachineProfile(const std::string& path, Machine& machine);

// Machines cross between processes as bytes; from a machine and to one
// that take its bytes, its line is moved, not copied.
std::string serialize(const Machine& machine);
std::string serialize(Machine&& machine);
Machine deserialize(const std::string& bytes);
Machine deserialize(std::string&& bytes);
// The machine of `bytes` but its line, which is left there as `line`: a
// line written from where its worker put it is not copied (JSON Lines
// within 10 % of the json summary's cost).
Machine deserialize(std::string_view bytes, std::string_view& line);

} // namespace accelprops
