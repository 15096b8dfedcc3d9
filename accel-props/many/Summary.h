// The summary of many profiles: each run in a worker process against its
// own simulated host, and for each of the filler's keys how many machines
// hold each value for each reason, with a few of the files as examples;
// or one JSON line per machine.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "render/Format.h"

namespace accelprops {

struct SummaryOptions {
    Format format = Format::Table; // Table, Json, JsonLines or Html
    // Files and directories (read recursively for *.json, in sorted order).
    std::vector<std::string> paths;
    // A file ("-": standard input) listing more paths, one a line, or
    // separated by NUL bytes with `nul`.
    std::optional<std::string> filesFrom;
    bool nul = false;
    unsigned jobs = 0; // worker processes; 0: one per core
};

// The statuses of a summary beyond 0 (written) and 2 (bad input, thrown as
// BadInput): the run was interrupted and the summary covers part of it.
inline constexpr int kExitInterrupted = 130;

// An entry of a directory that the walk does not read, and why: a *.json
// that is no regular file (a FIFO, a dangling link, ...) or a symbolic link
// to a directory.
struct Skipped {
    std::string path;
    std::string why;
};

struct ProfileList {
    std::vector<std::string> paths;
    std::vector<Skipped> skipped;
};

// The profiles that the options name, in order: each path given, each
// directory's *.json files sorted by path. Throws BadInput for a path given
// on the command line that does not exist, a directory or list that cannot
// be read. A directory's symbolic links to directories are not followed.
// Once SIGINT came, the paths found so far.
ProfileList profilePaths(const SummaryOptions& options);

// SIGINT from here on sets a flag that the summary reads, so that a summary
// interrupted at any moment prints what it read. Called first thing, so
// that no moment of a summary is left to the signal's default.
void holdInterrupts();
// SIGINT back to its default action, taken now if it came: for a run that
// is not a summary.
void releaseInterrupts();

// Runs every profile and prints the summary; its exit status.
int printSummary(std::ostream& out, std::ostream& err, const SummaryOptions& options);

} // namespace accelprops
