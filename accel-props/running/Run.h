// One run of the filler against the simulated host, made the way the host
// makes it, and everything the report says about it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "explaining/Explain.h"
#include "reading/Profile.h"
#include "simhost/Journal.h"
#include "simhost/SimHost.h"

namespace accelprops {

// How a run ended.
enum class RunEnd {
    Completed, // appendParams returned
    HostThrew, // the exception that the profile armed in the host
    Internal,  // any other exception: out of memory, or a fault of accel-props
};

struct References {
    simhost::Object object;
    long before; // before the filler is created
    long after;  // once the filler is destroyed
};

struct Outcome {
    RunEnd end = RunEnd::Completed;
    // Where a run that did not complete stopped: "construction" or
    // "appendParams"; and what stopped it: the host's message, every byte
    // of it, or what went wrong.
    std::string stage;
    std::string message;
    Params prefilled; // the map as the profile filled it
    Params params;    // the map as the filler left it
    // Where the profile armed a failure, e.g. "the first call of
    // IPolicyEx::IsImplDisabled", and whether it went off.
    std::optional<std::string> faultArmed;
    bool faultFired = false;
    simhost::Journal calls;
    std::vector<References> references;
    // What the run rests on, read from the journal: the thrown call, the keys
    // not written, the null handles, each property's value and reason.
    Explanations reading;
};

// What was run, beside the outcome: what the page's head says.
struct RunInfo {
    std::string profileName; // as the command line named it, or the built-in's name
    std::string description; // the profile's, or empty
    std::string toolVersion; // accel-props'
};

// Sets the host up as `profile` says, creates the filler through its
// exported default constructor, calls appendParams on the profile's map,
// destroys the filler through its interface and reads the journal, in the
// detail that the report needs. The profile is consumed: the host takes its
// media core, the outcome its map.
Outcome runFiller(Profile profile, Detail detail = Detail::Values);

} // namespace accelprops
