// Runs appendParams or its floor under callgrind with collection switched on
// only around each call, so that the collected instructions divided by the
// number of calls are the instructions per call.
//
//   zorvel_callgrind_driver[_lean] appendParams|floor <entries per side> empty|warm <calls>
//                                  [<padding>]
//
// The padding is ignored: it lets a caller give both subjects command lines
// of the same length, since the size of the command line and of the
// environment moves the process's stack, and with it what the string and
// map code costs (scripts/callgrind).
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <valgrind/callgrind.h>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "bench/BenchHost.h"
#include "bench/Floor.h"

namespace {

using namespace benchsupport;

int usage() {
    std::cerr << "usage: zorvel_callgrind_driver appendParams|floor <entries per side> "
                 "empty|warm <calls> [<padding>]\n";
    return 2;
}

template <class Fill> void run(MapState map, long calls, const Fill& fill) {
    Params params;
    // Warms the host, the heap and lazy binding up outside the collection.
    fill(params);
    for (long i = 0; i < calls; ++i) {
        if (map == MapState::Empty) {
            params.clear();
        }
        CALLGRIND_TOGGLE_COLLECT;
        fill(params);
        CALLGRIND_TOGGLE_COLLECT;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        return usage();
    }
    const std::string subject = argv[1];
    const auto entries = std::strtoul(argv[2], nullptr, 10);
    const std::string mapName = argv[3];
    const long calls = std::strtol(argv[4], nullptr, 10);
    if ((subject != "appendParams" && subject != "floor") ||
        (mapName != "empty" && mapName != "warm") || calls <= 0) {
        return usage();
    }
    const MapState map = mapName == "empty" ? MapState::Empty : MapState::Warm;

    const simhost::MediaCore core = mediaCore(entries);
    useHostState(core);
    if (subject == "floor") {
        const FloorPlan plan = makeFloorPlan(core);
        run(map, calls, [&plan](Params& params) { floorAppendParams(plan, params); });
    } else {
        // Called as the host calls it: through the interface.
        Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller concrete;
        Zorvel::Tracking::IDataFiller& filler = concrete;
        run(map, calls, [&filler](Params& params) { filler.appendParams(params); });
    }
    return 0;
}
