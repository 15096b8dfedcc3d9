// One run of the filler against the simulated host, made the way the host
// makes it, with everything the host saw on the way.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Profile.h"
#include "simhost/Journal.h"
#include "simhost/SimHost.h"

namespace accelprops {

// What the host threw and where it reached the program.
struct HostError {
    std::string stage; // "construction" or "appendParams"
    std::string message;
};

struct References {
    simhost::Object object;
    long before; // before the filler is created
    long after;  // once the filler is destroyed
};

struct Outcome {
    std::map<std::string, std::string> params;
    std::optional<HostError> error;
    simhost::Journal calls;
    std::vector<References> references;
    // Whether the profile armed a failure and whether it went off.
    bool faultArmed = false;
    bool faultFired = false;
};

// Sets the host up as `profile` says, creates the filler through its
// exported default constructor, calls appendParams on the profile's map
// and destroys the filler through its interface. The profile's media core
// moves into the host (it is left empty); the rest of it stays as it was.
Outcome runFiller(Profile& profile);

} // namespace accelprops
