// What changed between two sets of profiles paired by relative path (two
// recordings of the same machines, before and after an update): the paired
// machines whose run ended otherwise, per key those whose value changed
// grouped by transition (value and reason before -> after) and those whose
// reason alone changed, each group with its count and a few paths; the
// machines only on one side; and each side's tally (Tally.h), for the share
// of each value and reason in A and in B.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Accelerators.h"
#include "explaining/Explanation.h"
#include "many/Machine.h"
#include "many/Tally.h"

namespace accelprops {

// What one side of a machine shows under a key: for a profile that was
// read and ran (to the end or not), the value the map holds and its reason;
// for one that was bad input or lost with its worker, that end in place of
// a value.
struct KeyEnd {
    MachineEnd ending = MachineEnd::Completed;
    Held held;
    Reason reason = Reason::NothingFiled;

    // Whether the profile ran: there is a value and a reason.
    bool ran() const { return ending != MachineEnd::BadInput && ending != MachineEnd::WorkerDied; }
    // The order shown: values as the summary orders them, then reasons in
    // kReasons' order, then the ends without a value. Of a profile that
    // ran, only the value and the reason count (SetDiff::ends has the rest).
    bool operator<(const KeyEnd& other) const;
    bool operator==(const KeyEnd& other) const;
};

// Machines counted together, with the first few paths.
struct Grouped {
    std::size_t count = 0;
    std::vector<std::string> examples; // up to kExamples, in path order

    void add(const std::string& path);
};

// A key's state on side A, then on side B.
using Transition = std::pair<KeyEnd, KeyEnd>;

struct KeyChanges {
    // The value differs (or the end in its place).
    std::size_t valueChanged = 0;
    std::map<Transition, Grouped> values;
    // The same value for another reason.
    std::size_t reasonChanged = 0;
    std::map<Transition, Grouped> reasons;
};

// The profiles found on one side and not on the other.
struct Unpaired {
    std::size_t count = 0;
    std::vector<std::string> listed; // up to kListed, in path order
};

// A value and reason that machines of either side hold under a key, with
// the machines of each side.
struct ShareRow {
    Held held;
    Reason reason = Reason::NothingFiled;
    std::array<std::size_t, 2> count{};
};

// Each array below is by side: [0] A, [1] B.
struct SetDiff {
    std::array<std::string, 2> roots;
    std::array<std::optional<std::string>, 2> lists; // a side named by a list

    std::size_t total = 0; // machines: the paths on either side
    std::size_t read = 0;  // machines counted (fewer when interrupted)
    std::size_t paired = 0;
    std::size_t changed = 0; // paired machines that changed
    // Paired machines whose run ended otherwise, and those lost with a
    // worker (worker-died on both sides: nothing is known of them).
    std::map<std::pair<MachineEnd, MachineEnd>, Grouped> ends;
    std::array<KeyChanges, kKeys> keys; // by keysInMapOrder()
    std::array<Unpaired, 2> only;
    // Every profile of each side, paired or not; paths relative to its root.
    std::array<Tally, 2> sides;

    // Counts the machine at `path` of each side it is on (null: not on
    // it; one side at least), in path order.
    void add(const std::string& path, const Machine* a, const Machine* b);
    // The rows of key k's shares, in the summary's order; `totals`: each
    // side's machines under the key (those that ran), the shares' whole.
    std::vector<ShareRow> shares(std::size_t k, std::array<std::size_t, 2>& totals) const;
    // Whether the sets differ: a paired machine changed, or one is on one side only.
    bool differ() const { return changed > 0 || only[0].count > 0 || only[1].count > 0; }
};

} // namespace accelprops
