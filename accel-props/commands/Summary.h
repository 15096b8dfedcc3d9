// The summary command: runs many profiles, each in a worker process against
// its own simulated host, tallies them (many/Tally.h) and prints the tally
// in a format, or one JSON line per machine as the machines come, or writes
// it as a folder of pages (SummarySite.h); or, with `merge`, prints the
// tally merged from the JSON summaries of shards.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "reading/ProfilePaths.h"
#include "render/Format.h"

namespace accelprops {

struct SummaryOptions : ProfileSources {
    Format format = Format::Table;
    unsigned jobs = 0;  // worker processes; 0: one per core
    bool merge = false; // `paths` are JSON summaries to merge (many/MergeSummaries.h)
    // Html: the folder that the site of pages is written into, instead of
    // one page on the output.
    std::optional<std::string> output;
};

// The statuses of a summary beyond 0 (written) and 2 (bad input, thrown as
// BadInput): the run was interrupted and the summary covers part of it.
inline constexpr int kExitInterrupted = 130;

// Runs every profile and prints the summary; its exit status. SIGINT is
// held (Interrupts.h) from the start, but for a merge.
int printSummary(std::ostream& out, std::ostream& err, const SummaryOptions& options);

} // namespace accelprops
