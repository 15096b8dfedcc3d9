// The benchmarks' host is the simulated host, quiet while measured; the
// floor is checked against appendParams by its journal.
#include "bench/BenchHost.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "bench/Floor.h"
#include "simhost/SimHost.h"

namespace benchsupport {
namespace {

// Connects the benchmarks to the simulated host and proves that the hand-made floor is a fair
// yardstick for appendParams. For measuring, useHostState installs a fresh quiet host for one
// media core. For checking, floorMatchesFiller runs filler and floor in turn on one host, and
// compares their journals through difference, their maps directly and their reference counts
// through baselineRefs. The host is the shared state, so its journal must be cleared before each
// run and copied before the next.
bool baselineRefs(const simhost::Host& host) {
    for (simhost::Object object : simhost::kObjects) {
        if (host.refCount(object) != simhost::kBaselineRefs) {
            return false;
        }
    }
    return true;
}

// The first call in which the journals differ, or empty.
std::string difference(const std::vector<simhost::Call>& filler,
                       const std::vector<simhost::Call>& floor) {
    // The four-iterator form stops at the end of the shorter journal, so journals of different
    // length are handled.
    const auto [fillerAt, floorAt] =
        std::mismatch(filler.begin(), filler.end(), floor.begin(), floor.end());
    if (fillerAt == filler.end() && floorAt == floor.end()) {
        return {};
    }
    // At most one iterator is at its end here, so one side still has a call to show. With 3 calls
    // against 5 and the first 3 equal, the text starts "call 4: appendParams ends".
    return "call " + std::to_string(fillerAt - filler.begin() + 1) + ": appendParams " +
           (fillerAt == filler.end() ? "ends" : fillerAt->text()) + ", floor " +
           (floorAt == floor.end() ? "ends" : floorAt->text());
}

} // namespace

const char* hostName() { return "simulated"; }

void useHostState(const simhost::MediaCore& core) { simhost::freshHost(core).setQuiet(true); }

bool floorMatchesFiller(std::ostream& out) {
    bool matches = true;
    for (const std::size_t size : kSizes) {
        const simhost::MediaCore core = mediaCore(size);
        const FloorPlan plan = makeFloorPlan(core);
        simhost::Host& host = simhost::freshHost(core);
        Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller filler;

        // A second call on each map runs on the eight keys of the first.
        Params byFiller;
        Params byFloor;
        // The order of kMapStates matters: Empty must come first, because only that pass fills the
        // maps for Warm.
        for (const MapState map : kMapStates) {
            host.clearJournal();
            filler.appendParams(byFiller);
            const std::vector<simhost::Call> fillerCalls = host.journal();
            // Read before the floor runs, since a reference kept by one and an extra release by
            // the other would cancel out in a single reading at the end.
            const bool fillerBalanced = baselineRefs(host);

            host.clearJournal();
            floorAppendParams(plan, byFloor);
            const std::vector<simhost::Call> floorCalls = host.journal();

            std::string problem = difference(fillerCalls, floorCalls);
            if (problem.empty() && byFiller != byFloor) {
                problem = "the maps differ";
            }
            if (problem.empty() && (!fillerBalanced || !baselineRefs(host))) {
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
