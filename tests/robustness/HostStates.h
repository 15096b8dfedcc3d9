// The media cores that the robustness checks run on, each with the eight
// properties that a complete appendParams must report for it.
#pragma once

#include <string>
#include <vector>

#include "simhost/State.h"
#include "support/HostTest.h"

namespace testsupport {

struct HostState {
    std::string name;
    // Implementation names of the four accelerators already set.
    simhost::MediaCore core;
    Params properties;
};

// Zero, one and three entries per side, names found on either side or only
// in another spelling, refusing policies, null policies and a null factory.
std::vector<HostState> hostStates();

// A map that already holds a foreign key and two of the filler's keys.
Params mapBeforeTheCall();

// `before` with the first `count` properties of `complete`, in the order in
// which appendParams writes them.
Params withFirstProperties(Params before, const Params& complete, std::size_t count);

// The eight keys in writing order.
const std::vector<std::string>& propertyKeys();

} // namespace testsupport
