// Counting machines.
#include "many/Tally.h"

#include <utility>

namespace accelprops {

bool Held::operator<(const Held& other) const {
    const auto rank = [](const Held& h) {
        const int byValue = !h.value ? 3 : *h.value == "YES" ? 0 : *h.value == "NO" ? 1 : 2;
        return std::pair{h.value ? (h.written ? 0 : 1) : 2, byValue};
    };
    const auto mine = rank(*this);
    const auto theirs = rank(other);
    return mine != theirs ? mine < theirs : value < other.value;
}

void Tally::add(const std::string& path, const Machine& machine) {
    ++read;
    ++ends[static_cast<std::size_t>(machine.ending)];
    if (machine.ending == MachineEnd::BadInput || machine.ending == MachineEnd::WorkerDied) {
        auto& list = machine.ending == MachineEnd::BadInput ? badInput : died;
        if (list.size() < kListed) {
            list.push_back({path, machine.message, read - 1});
        }
        return;
    }
    for (std::size_t k = 0; k < kKeys; ++k) {
        ValueTally& value = keys[k][Held{machine.values[k], writtenFor(machine.reasons[k])}];
        ++value.count;
        CodeTally& code = value.byReason[static_cast<std::size_t>(machine.reasons[k])];
        ++code.count;
        if (code.examples.size() < kExamples) {
            code.examples.push_back(path);
            code.exampleAt.push_back(read - 1);
        }
    }
}

void Tally::skip(const Skipped& entry) {
    ++skipped;
    if (skippedListed.size() < kListed) {
        skippedListed.push_back({entry.path, entry.why, skipped - 1});
    }
}

} // namespace accelprops
