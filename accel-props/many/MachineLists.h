// The machines behind each of the summary's counts, as the lists of a site
// of pages number them (commands/SummarySite.h): from 1, one list per end
// (by MachineEnd), then the entries skipped by the walk, then one per key,
// value and reason in the order that their first machine comes, which is
// the order of the paths whatever the number of workers.
#pragma once

#include <array>
#include <cstddef>
#include <map>

#include "common/Accelerators.h"
#include "explaining/ReasonCodes.h"
#include "many/Machine.h"
#include "many/Tally.h"

namespace accelprops {

class MachineLists {
public:
    static constexpr std::size_t endList(MachineEnd ending) {
        return 1 + static_cast<std::size_t>(ending);
    }
    static constexpr std::size_t kSkippedList = 1 + kMachineEnds;

    // The list of the machines whose `key` (by keysInMapOrder()) holds
    // `held` for `reason`, numbered the first time; `isNew` says so.
    std::size_t join(std::size_t key, const Held& held, Reason reason, bool& isNew);
    // That list's number; 0 when no machine joined it.
    std::size_t find(std::size_t key, const Held& held, Reason reason) const;

private:
    std::array<std::map<Held, std::array<std::size_t, kReasons.size()>>, kKeys> byValue_;
    std::size_t next_ = kSkippedList + 1;
};

} // namespace accelprops
