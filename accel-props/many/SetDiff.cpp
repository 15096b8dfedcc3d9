// Comparing two sets machine by machine.
#include "many/SetDiff.h"

#include "explaining/ReasonCodes.h"

namespace accelprops {
namespace {

KeyEnd keyEnd(const Machine& machine, std::size_t k) {
    KeyEnd end;
    end.ending = machine.ending;
    if (end.ran()) {
        end.held = {machine.values[k], writtenFor(machine.reasons[k])};
        end.reason = machine.reasons[k];
    }
    return end;
}

// The value a key shows, or the end in its place.
bool sameValue(const KeyEnd& a, const KeyEnd& b) {
    if (a.ran() && b.ran()) {
        return a.held.value == b.held.value;
    }
    return a.ending == b.ending;
}

} // namespace

bool KeyEnd::operator<(const KeyEnd& other) const {
    if (ran() != other.ran()) {
        return ran();
    }
    if (!ran()) {
        return ending < other.ending;
    }
    if (held < other.held || other.held < held) {
        return held < other.held;
    }
    // How a run that ran ended is no part of a key's state: the ends are apart.
    return reason < other.reason;
}

bool KeyEnd::operator==(const KeyEnd& other) const { return !(*this < other) && !(other < *this); }

void Grouped::add(const std::string& path) {
    ++count;
    if (examples.size() < kExamples) {
        examples.push_back(path);
    }
}

void SetDiff::add(const std::string& path, const Machine* a, const Machine* b) {
    ++read;
    const std::array<const Machine*, 2> machines = {a, b};
    for (std::size_t s = 0; s < 2; ++s) {
        if (machines[s] != nullptr) {
            sides[s].add(path, *machines[s]);
        }
    }
    if (a == nullptr || b == nullptr) {
        Unpaired& unpaired = only[a == nullptr ? 1 : 0];
        ++unpaired.count;
        if (unpaired.listed.size() < kListed) {
            unpaired.listed.push_back(path);
        }
        return;
    }
    ++paired;
    bool differs = a->ending != b->ending || a->ending == MachineEnd::WorkerDied;
    if (differs) {
        ends[{a->ending, b->ending}].add(path);
    }
    for (std::size_t k = 0; k < kKeys; ++k) {
        Transition transition{keyEnd(*a, k), keyEnd(*b, k)};
        KeyChanges& key = keys[k];
        if (!sameValue(transition.first, transition.second)) {
            differs = true;
            ++key.valueChanged;
            key.values[transition].add(path);
        } else if (!(transition.first == transition.second)) {
            ++key.reasonChanged;
            key.reasons[transition].add(path);
        }
    }
    if (differs) {
        ++changed;
    }
}

std::vector<ShareRow> SetDiff::shares(std::size_t k, std::array<std::size_t, 2>& totals) const {
    std::map<std::pair<Held, Reason>, std::array<std::size_t, 2>> rows;
    totals = {};
    for (std::size_t s = 0; s < 2; ++s) {
        for (const auto& [held, value] : sides[s].keys[k]) {
            totals[s] += value.count;
            for (const Reason reason : kReasons) {
                const std::size_t count = value.byReason[static_cast<std::size_t>(reason)].count;
                if (count > 0) {
                    rows[{held, reason}][s] = count;
                }
            }
        }
    }
    std::vector<ShareRow> shown;
    shown.reserve(rows.size());
    for (const auto& [row, counts] : rows) {
        shown.push_back({row.first, row.second, counts});
    }
    return shown;
}

} // namespace accelprops
