// The commands on one profile: the report of a run of the filler, the
// recorder's view of the host, and the built-in profile. Each reads the
// profile, builds its model once and hands it to one renderer.
#pragma once

#include <optional>
#include <string>

#include "render/Report.h"

namespace accelprops {

// The profile at `path` ("-": standard input), or the built-in one.
using ProfilePath = std::optional<std::string>;

// Runs the filler and prints the report; the exit status: 0, or the host's
// failure (kExitHostThrew) or an internal error, said on standard error.
int runReport(const ProfilePath& path, const ReportOptions& options);

// Prints what the host profile recorder records of the host set up from the profile.
int runRecord(const ProfilePath& path);

// Prints the built-in profile.
int runPrintDefault();

} // namespace accelprops
