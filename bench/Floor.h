// The floor of one appendParams call: the host calls that the call cannot
// avoid, in its order and with its arguments, and the eight map writes, with
// nothing else. Which calls are due is worked out ahead from the host's state,
// so the floor judges nothing while it runs.
#pragma once

#include <array>
#include <string_view>

#include "bench/FloorExport.h"
#include "bench/Scenario.h"

namespace benchsupport {

struct FloorPlan {
    struct Step {
        Type type;
        // The decoder side answers the two-sided queries: the encoder side
        // is not asked.
        bool decoderHasEntries;
        bool decoderListsName;
        std::string_view availableKey;
        std::string_view enabledKey;
        std::string_view available; // "YES" or "NO"
        std::string_view enabled;
    };
    std::array<Step, kAccelerators.size()> steps;
};

// What appendParams asks and answers on a host in `core`'s state.
ZORVEL_BENCH_FLOOR_API FloorPlan makeFloorPlan(const simhost::MediaCore& core);

ZORVEL_BENCH_FLOOR_API void floorAppendParams(const FloorPlan& plan, Params& params);

} // namespace benchsupport
