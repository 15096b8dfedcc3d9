// The profiles of a diff of two sets, paired by their path relative to each
// side's root, as they come: each side's relative paths, from its directory
// walk or its list, merge-joined into one sequence of paths, each on one
// side or on both. Nothing holds them all: one path of each side at a time
// (the bound: 200,000 pairs within 8 MB of 2,000, accel-props.set-diff.memory).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace accelprops {

// Where both sides' profiles come from.
struct PairedSources {
    std::array<std::string, 2> roots; // the directories, A's then B's
    // None: each root is walked; one: it names the profiles under both;
    // two: A's, then B's. "-" is standard input.
    std::vector<std::string> lists;
    bool nul = false; // the lists' paths are separated by NUL bytes
};

// A path of the two sets, on side A, on side B, or on both (paired); or
// (`why` not empty) an entry that the walk of the side on[s] skipped.
struct PairedEntry {
    std::string path; // relative to the roots
    std::array<bool, 2> on{};
    std::string why;

    bool skipped() const { return !why.empty(); }
};

// Both sides' paths in byte order, merge-joined as they come: a walk
// sorted as the summary's is, a list read as it comes, a leading "./" of
// a listed path dropped (and with it a path of "./" alone).
class PairedPaths {
public:
    // Throws BadInput for a list that cannot be opened or whose first
    // bytes cannot be read.
    explicit PairedPaths(const PairedSources& sources);
    ~PairedPaths();
    PairedPaths(const PairedPaths&) = delete;
    PairedPaths& operator=(const PairedPaths&) = delete;

    // The next entry, an entry skipped in its place on its side; false at
    // the end, once SIGINT came (Interrupts.h), or while a list's next
    // bytes have not come (waiting()). Throws BadInput, naming the side,
    // for a side out of byte order or naming a path twice (a list given
    // unsorted; a walk is sorted), for a listed absolute path, and as
    // ProfileStream::next does.
    bool next(PairedEntry& entry);
    // Whether every path of both sides was given (not stopped by SIGINT).
    bool ended() const;
    // Whether the last next() found nothing for want of a list's bytes.
    bool waiting() const;
    // The descriptor of the list waited for: readable when it has more.
    int descriptor() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A relative path under `root`, joined as the walk joins them ("A/x.json").
std::string underRoot(const std::string& root, const std::string& relative);

} // namespace accelprops
