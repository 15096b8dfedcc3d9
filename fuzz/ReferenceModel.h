// What appendParams must do on a host state, worked out from the property
// table and the algorithms of the filler and its queries alone: the map it
// leaves, every host call it makes in order, and whether the armed fault
// fires. Shares no code with the library, on purpose; the differential run
// of FillerFuzzer.cpp is what keeps it in step with the library.
#pragma once

#include <vector>

#include "HostInput.h"
#include "simhost/Journal.h"

namespace fuzzing {

struct Prediction {
    Params params;
    std::vector<simhost::Call> journal;
    bool throws = false;
};

Prediction predict(const HostInput& input);

} // namespace fuzzing
