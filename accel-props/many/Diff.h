// What changed between two runs: how each ended, each of the filler's keys
// whose value differs with the reason on each side and the host's answers
// that made the difference, then per accelerator the answers that changed
// without changing a value. Computed from the runs' explanations.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "explaining/Explanation.h"
#include "running/Run.h"

namespace accelprops {

// The call a run threw from, as an answer: its fault position and operation.
struct ThrownAt {
    std::size_t call = 0;
    std::string op; // e.g. "IPolicyEx::IsImplDisabled"

    bool operator==(const ThrownAt& other) const { return call == other.call && op == other.op; }
    bool operator!=(const ThrownAt& other) const { return !(*this == other); }
};

// One answer of the host as the diff compares it: none (an answer never
// asked, or no throw, no stale value), a yes or no, a count, a name, or the
// call thrown from.
using FactValue = std::variant<std::monostate, bool, std::size_t, std::string, ThrownAt>;

// An answer that differs: from side a's to side b's.
struct ValueChange {
    FactValue from;
    FactValue to;
};
// A set of entries that differs: those only side b has, those only side a
// has, each sorted.
struct SetChange {
    std::vector<std::string> added;
    std::vector<std::string> removed;
};
struct FactChange {
    // E.g. "implName", "filed.encoder", "entries.decoder", "refusedBy.encoder".
    std::string fact;
    std::variant<ValueChange, SetChange> change;
};

// Each array below is by side: [0] a, [1] b.
inline constexpr std::size_t kDiffSides = 2;

// One side: the profile and how its run ended.
struct DiffRun {
    std::string file;
    RunEnd end = RunEnd::Completed;
    std::string stage;   // where a run that did not complete stopped
    std::string message; // and what stopped it
};

// A key's value, reason and the reason's text on one side.
struct DiffKeySide {
    std::optional<std::string> value; // nullopt: the map holds none
    Reason reason = Reason::NothingFiled;
    std::string text; // reasonText()
};

// A key whose value differs. `changes`: the answers that the key's rule
// reads and that differ; `notAsked`: the answers that one side never asked
// and the other did, which are no change, by the side that did not.
struct DifferingKey {
    std::string key;
    std::array<DiffKeySide, kDiffSides> sides;
    std::vector<FactChange> changes;
    std::array<std::vector<std::string>, kDiffSides> notAsked;
};

// The answers about one accelerator, none of whose keys differs, that changed.
struct AnswersChanged {
    std::string accelerator; // e.g. "NVENC"
    std::vector<FactChange> changes;
};

struct RunDiff {
    std::array<DiffRun, kDiffSides> runs;
    bool equal = true;                          // the eight values are equal
    bool sameEnd = true;                        // the runs ended alike
    std::vector<DifferingKey> differing;        // in the map's order
    std::vector<AnswersChanged> answersChanged; // in kAccelerators' order
};

// The diff of two runs, read with Detail::Entries; `fileA`, `fileB` name them.
RunDiff diffRuns(const std::string& fileA, const Outcome& a, const std::string& fileB,
                 const Outcome& b);

} // namespace accelprops
