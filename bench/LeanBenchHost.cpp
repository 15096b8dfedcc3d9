// The benchmarks' host is the lean host; the floor is checked by its maps
// and references, since the lean host journals nothing.
#include <cstddef>
#include <string>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "bench/BenchHost.h"
#include "bench/Floor.h"
#include "bench/leanhost/LeanHost.h"

namespace benchsupport {
namespace {

bool baselineRefs() {
    for (const leanhost::Object object :
         {leanhost::Object::Factory, leanhost::Object::EncoderPolicy,
          leanhost::Object::DecoderPolicy}) {
        if (leanhost::refCount(object) != leanhost::kBaselineRefs) {
            return false;
        }
    }
    return true;
}

} // namespace

const char* hostName() { return "lean"; }

void useHostState(const simhost::MediaCore& core) { leanhost::setMediaCore(core); }

bool floorMatchesFiller(std::ostream& out) {
    bool matches = true;
    for (const std::size_t size : kSizes) {
        const simhost::MediaCore core = mediaCore(size);
        const FloorPlan plan = makeFloorPlan(core);
        leanhost::setMediaCore(core);
        Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller filler;

        // A second call on each map runs on the eight keys of the first.
        Params byFiller;
        Params byFloor;
        for (const MapState map : kMapStates) {
            filler.appendParams(byFiller);
            const bool fillerBalanced = baselineRefs();
            floorAppendParams(plan, byFloor);

            std::string problem;
            if (byFiller != byFloor) {
                problem = "the maps differ";
            } else if (!fillerBalanced || !baselineRefs()) {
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
