// The summary of the union of disjoint shards, from each shard's summary:
// the shards ordered by the range of the paths each named, which must not
// overlap, and their tallies appended in that order. One run over the
// shards' paths in that order (sorted, as one directory walk gives them,
// when each shard's were) counts the same and keeps the same examples and
// lists, the first of each.
#pragma once

#include <string>
#include <vector>

#include "many/Tally.h"

namespace accelprops {

struct Shard {
    std::string file; // where its summary was read, for messages
    Tally tally;
};

// Merges `shards`. Throws BadInput, naming both files and their ranges, for
// two shards whose ranges overlap (a shard given twice among them), and for
// counts that add up beyond size_t.
Tally mergeShards(std::vector<Shard> shards);

} // namespace accelprops
