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

// E.g. "the host threw at call 71 (IPolicyEx::IsImplDisabled)", of the
// call the host threw from.
std::string describe(const simhost::Journal::Record& thrown);

using Params = std::map<std::string, std::string>;

// Everything the report says about a run beyond the map itself, read from
// the journal in one pass.
struct RunReading {
    // The call the host threw from, if any.
    std::optional<simhost::Journal::Record> thrown;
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
