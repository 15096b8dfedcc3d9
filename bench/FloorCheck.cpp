// The floor against appendParams, on whichever host the binary runs.
#include "bench/FloorCheck.h"

#include <cstddef>
#include <string>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "bench/Floor.h"
#include "bench/Scenario.h"

namespace benchsupport {

bool checkFloor(FloorCheckHost& host, std::ostream& out) {
    bool matches = true;
    for (const std::size_t size : kSizes) {
        const simhost::MediaCore core = mediaCore(size);
        const FloorPlan plan = makeFloorPlan(core);
        host.reset(core);
        Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller filler;

        // A second call on each map runs on the eight keys of the first.
        Params byFiller;
        Params byFloor;
        for (const MapState map : kMapStates) {
            host.startCall();
            filler.appendParams(byFiller);
            host.fillerDone();
            const bool fillerBalanced = host.baselineRefs();

            host.startCall();
            floorAppendParams(plan, byFloor);

            std::string problem = host.callsDiffer();
            if (problem.empty() && byFiller != byFloor) {
                problem = "the maps differ";
            }
            if (problem.empty() && (!fillerBalanced || !host.baselineRefs())) {
                problem = "references are not given back";
            }
            if (!problem.empty()) {
                out << size << " entries, " << mapStateName(map) << " map: " << problem << '\n';
                matches = false;
            }
        }
    }
    return matches;
}

} // namespace benchsupport
