// The summary's JSON Lines: one line per machine, and per entry that the
// directory walk left out, each with the same members: "file", "end",
// "stage", "message", "map", "codes", "facts" (docs/host-profiles.md).
#pragma once

#include <cstddef>
#include <string>

#include "many/Machine.h"
#include "reading/ProfilePaths.h"
#include "running/Run.h"

namespace accelprops {

// The longest line of a machine: a line repeats each entry judged in the
// facts of every key whose accelerator has its name, some 50 bytes for an
// entry of 4 in the profile, and a worker holds its line twice as it sends
// it (the 2 GB bound of a worker on a 50 MB profile).
inline constexpr std::size_t kMaxLineBytes = std::size_t{256} << 20;

// The line of a profile that was read and run (`machine` is machineOf
// `outcome`): how it ended, the map, each key's reason code and facts.
// Throws JsonLineTooLong (render/json/JsonText.h) for a line longer than
// kMaxLineBytes. Written into `room`'s storage: the room of an earlier line.
std::string machineLine(const std::string& path, const Machine& machine, const Outcome& outcome,
                        std::string&& room = std::string());
// The line of a profile that did not run: unread (bad input, out of memory)
// or lost with its worker.
std::string unranLine(const std::string& path, const Machine& machine);
// The line of an entry that the directory walk does not read, and why.
std::string skippedLine(const Skipped& entry);

} // namespace accelprops
