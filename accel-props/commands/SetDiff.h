// The diff of two sets: two directories of profiles, or lists of the
// profiles under them, paired by path relative to each directory
// (reading/PairedPaths.h), each pair run in a worker process, compared
// (many/SetDiff.h) and printed in a format, with the statuses of diff -r.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "render/Format.h"

namespace accelprops {

struct SetDiffOptions {
    std::string a; // the directories
    std::string b;
    // None: each directory is walked; one: it names the profiles under
    // both; two: A's, then B's. "-" is standard input.
    std::vector<std::string> lists;
    bool nul = false; // the lists' paths are separated by NUL bytes
    Format format = Format::Table;
    unsigned jobs = 0; // worker processes; 0: one per core
};

// Whether `diff a b` compares two directories, not two profiles. Throws
// BadInput for a directory against anything else: a profile, or a path
// that does not exist ("-" is never a directory).
bool comparesDirectories(const std::string& a, const std::string& b);

// Runs every profile of both sets and prints what changed; the status of
// diff -r (commands/Diff.h), or kExitInterrupted (commands/Summary.h).
// SIGINT is held (Interrupts.h) from the start.
int printSetDiff(std::ostream& out, std::ostream& err, const SetDiffOptions& options);

} // namespace accelprops
