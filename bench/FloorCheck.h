// The check that the floor stands for appendParams, which both bench hosts
// run (floorMatchesFiller, BenchHost.h): on every benchmark size and map
// state, the two leave the same map, give every reference back and, on a
// host that journals, make the same host calls.
#pragma once

#include <ostream>
#include <string>

#include "simhost/State.h"

namespace benchsupport {

// A bench host as the check drives it.
class FloorCheckHost {
public:
    FloorCheckHost() = default;
    FloorCheckHost(const FloorCheckHost&) = delete;
    FloorCheckHost& operator=(const FloorCheckHost&) = delete;
    virtual ~FloorCheckHost() = default;

    // Sets the host afresh to answer as `core` describes.
    virtual void reset(const simhost::MediaCore& core) = 0;
    // Before appendParams, and again before the floor.
    virtual void startCall() {}
    // After appendParams, before its references are counted.
    virtual void fillerDone() {}
    // After the floor: the first host call in which it differs from
    // appendParams, or empty. A host that journals nothing sees none.
    virtual std::string callsDiffer() { return {}; }
    // Whether every object holds the host's own reference alone.
    virtual bool baselineRefs() const = 0;
};

// Describes each size and map state where the floor and appendParams
// differ on `out`, one a line, the host calls first, then the map, then the
// references; true when there is none.
bool checkFloor(FloorCheckHost& host, std::ostream& out);

} // namespace benchsupport
