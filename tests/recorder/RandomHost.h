// Random media cores for the recorder's round trip: names shared between
// accelerators and sides, empty names, names listed on one side only,
// entries refused by one policy only, null factory and null policies, and
// names and entries holding NUL bytes, quotes, backslashes, control
// characters, UTF-8 beyond ASCII and long strings.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "simhost/State.h"

namespace recordertest {

// The media core drawn from `random`; the same seed draws the same core.
simhost::MediaCore randomMediaCore(std::mt19937& random);

// A host profile (JSON) that sets the simulated host up as `core` says, with
// `description` as its description.
std::string profileText(const simhost::MediaCore& core, const std::string& description);

} // namespace recordertest
