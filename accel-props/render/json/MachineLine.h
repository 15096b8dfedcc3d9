// The summary's JSON Lines: one line per machine, and per entry that the
// directory walk left out, each with the same members: "file", "end",
// "stage", "message", "map", "codes", "facts" (docs/host-profiles.md).
#pragma once

#include <string>

#include "many/Machine.h"
#include "reading/ProfilePaths.h"
#include "running/Run.h"

namespace accelprops {

// The line of a profile that was read and run (`machine` is machineOf
// `outcome`): how it ended, the map, each key's reason code and facts.
std::string machineLine(const std::string& path, const Machine& machine, const Outcome& outcome);
// The line of a profile that did not run: unread (bad input, out of memory)
// or lost with its worker.
std::string unranLine(const std::string& path, const Machine& machine);
// The line of an entry that the directory walk does not read, and why.
std::string skippedLine(const Skipped& entry);

} // namespace accelprops
