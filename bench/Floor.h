// The floor of one appendParams call: the host calls that the call cannot
// avoid, in its order and with its arguments, the same references taken and
// given back, and the eight map writes done at least cost. Which calls are
// due and what is written is worked out ahead from the host's state, so the
// floor judges nothing while it runs.
//
// The floor is a deliberate copy of appendParams' sequence of host calls,
// written out by hand so that it carries none of the library's own work.
// The benchmarks check before they measure, and the CTest test
// bench_floor_matches_filler checks, that it makes the same calls as
// appendParams (the simulated host's journal) and leaves the same map.
#pragma once

#include <array>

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
        bool available;
        bool enabled;
    };
    // IM_HW, NVENC, NVDEC, AMF: the reporting order.
    std::array<Step, 4> steps;
};

// What appendParams asks and answers on a host in `core`'s state.
ZORVEL_BENCH_FLOOR_API FloorPlan makeFloorPlan(const simhost::MediaCore& core);

ZORVEL_BENCH_FLOOR_API void floorAppendParams(const FloorPlan& plan, Params& params);

} // namespace benchsupport
