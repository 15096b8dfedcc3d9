// Counting machines.
#include "many/Tally.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace accelprops {

bool Held::operator<(const Held& other) const {
    // YES and NO told by their size and bytes, not as C strings: the
    // summary's tally of eight keys a profile (its 40 µs a profile).
    const auto is = [](const std::string& text, std::string_view word) {
        return text.size() == word.size() &&
               std::memcmp(text.data(), word.data(), word.size()) == 0;
    };
    const auto rank = [&is](const Held& h) {
        const int byValue = !h.value ? 3 : is(*h.value, "YES") ? 0 : is(*h.value, "NO") ? 1 : 2;
        return std::pair{h.value ? (h.written ? 0 : 1) : 2, byValue};
    };
    const auto mine = rank(*this);
    const auto theirs = rank(other);
    // Of one rank, only values other than YES and NO differ.
    return mine != theirs ? mine < theirs : mine.second == 2 && value < other.value;
}

void Tally::name(const std::string& path) {
    if (!paths) {
        paths = PathRange{path, path};
    } else if (path < paths->first) {
        paths->first = path;
    } else if (paths->last < path) {
        paths->last = path;
    }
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

namespace {

template <typename T>
void appendFirst(std::vector<T>& into, const std::vector<T>& from, std::size_t most) {
    for (auto it = from.begin(); it != from.end() && into.size() < most; ++it) {
        into.push_back(*it);
    }
}

} // namespace

void Tally::append(const Tally& next) {
    total += next.total;
    read += next.read;
    for (std::size_t e = 0; e < kMachineEnds; ++e) {
        ends[e] += next.ends[e];
    }
    for (std::size_t k = 0; k < kKeys; ++k) {
        for (const auto& [held, theirs] : next.keys[k]) {
            ValueTally& mine = keys[k][held];
            mine.count += theirs.count;
            for (std::size_t r = 0; r < kReasons.size(); ++r) {
                mine.byReason[r].count += theirs.byReason[r].count;
                appendFirst(mine.byReason[r].examples, theirs.byReason[r].examples, kExamples);
            }
        }
    }
    appendFirst(badInput, next.badInput, kListed);
    appendFirst(died, next.died, kListed);
    skipped += next.skipped;
    appendFirst(skippedListed, next.skippedListed, kListed);
    if (next.paths) {
        name(next.paths->first);
        name(next.paths->last);
    }
}

} // namespace accelprops
