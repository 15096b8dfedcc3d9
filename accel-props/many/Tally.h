// What the summary keeps of many machines, whatever their number: how many
// runs ended each way and, for each of the filler's keys, how many machines
// hold each value for each reason, with a few of their files as examples;
// the first of the bad profiles, the lost workers and the entries skipped;
// the range of the paths named, by which tallies of disjoint shards merge.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/Accelerators.h"
#include "explaining/ReasonCodes.h"
#include "many/Machine.h"
#include "reading/ProfilePaths.h"

namespace accelprops {

// How many files each count keeps as examples, and how many of the bad
// profiles, lost workers and skipped entries are listed.
inline constexpr std::size_t kExamples = 3;
inline constexpr std::size_t kListed = 10;

// The counts of one reason under one value of one key.
struct CodeTally {
    std::size_t count = 0;
    std::vector<std::string> examples;
    std::vector<std::size_t> exampleAt; // each example's place among the profiles, from 0
};
struct ValueTally {
    std::size_t count = 0;
    std::array<CodeTally, kReasons.size()> byReason; // by Reason
};

// Calls f(reason, code) for each reason that some machine holding `value`
// has, in kReasons' order.
template <typename F> void forEachReason(const ValueTally& value, F&& f) {
    for (const Reason reason : kReasons) {
        const CodeTally& code = value.byReason[static_cast<std::size_t>(reason)];
        if (code.count > 0) {
            f(reason, code);
        }
    }
}

struct Listed {
    std::string file;
    std::string message;
    std::size_t at = 0; // its place among the profiles (or the skipped entries), from 0
};

// What a map holds under a key: a value the filler wrote, a value that the
// profile pre-filled and the filler left, or nothing (nullopt, never written).
struct Held {
    std::optional<std::string> value;
    bool written = false;

    // The order shown: the values written (YES, NO, the others sorted), the
    // values left in the same order, then the keys not held.
    bool operator<(const Held& other) const;
};

// The least and the greatest of a set of paths, in byte order.
struct PathRange {
    std::string first;
    std::string last;
};

struct Tally {
    std::size_t total = 0;                              // profiles named
    std::size_t read = 0;                               // profiles read
    std::array<std::size_t, kMachineEnds> ends{};       // by MachineEnd
    std::array<std::map<Held, ValueTally>, kKeys> keys; // by keysInMapOrder()
    std::vector<Listed> badInput;
    std::vector<Listed> died;
    std::size_t skipped = 0;           // entries the walk left out
    std::vector<Listed> skippedListed; // the first of them, with why
    // Of every path named, profiles and skipped entries; none when none was.
    std::optional<PathRange> paths;

    std::size_t ended(MachineEnd ending) const { return ends[static_cast<std::size_t>(ending)]; }

    // Widens `paths` to a path named.
    void name(const std::string& path);
    // Counts the machine of the profile at `path`.
    void add(const std::string& path, const Machine& machine);
    // Counts an entry the walk left out.
    void skip(const Skipped& entry);
    // Counts `next`, the tally of paths that all come after this one's, as
    // one run over both lists in turn would: counts add, and the examples
    // and lists keep their first. The caller has checked that the counts
    // stay within size_t.
    void append(const Tally& next);
};

} // namespace accelprops
