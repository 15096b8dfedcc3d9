// Why each property has its value, read from the host's journal of one run:
// what the filler asked and what the host answered, not the profile.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "simhost/Journal.h"

namespace accelprops {

// The fault position of each call (counted from 1 as "failure": {"call": n}
// counts them), or 0 for calls that run in destructors and have none.
std::vector<std::size_t> faultPositions(const simhost::Journal& calls);

// The call the host threw from, if any.
struct ThrownCall {
    std::size_t index;    // in the journal
    std::size_t position; // as faultPositions() numbers it
    simhost::Op op;
};
std::optional<ThrownCall> thrownCall(const simhost::Journal& calls);

// E.g. "the host threw at call 71 (IPolicyEx::IsImplDisabled)".
std::string describe(const ThrownCall& thrown);

using Params = std::map<std::string, std::string>;

// Everything the report says about a run beyond the map itself, read from
// the journal in one pass.
struct RunReading {
    std::optional<ThrownCall> thrown;
    // The filler's keys that the run did not write, in the map's order: all
    // of them when the host threw before the _AVAILABLE keys, the _ENABLED
    // keys when it threw later. A key the map held before may still stand in it.
    std::vector<std::string> notWritten;
    // One line for each of the filler's eight keys: why the map holds what
    // it holds after the run, or why the key was not written.
    std::map<std::string, std::string> reasons;
    // By simhost::Object: whether the host handed the object out as null.
    std::array<bool, 3> nullHandle{};
};

// `before` and `after`: the map as the profile filled it and as the filler
// left it. `interrupted`: the run ended by an exception that the host did
// not throw, which the journal does not show.
RunReading readRun(const simhost::Journal& calls, const Params& before, const Params& after,
                   bool interrupted);

} // namespace accelprops
