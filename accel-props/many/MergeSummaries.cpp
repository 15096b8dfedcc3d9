// Merging the tallies of shards in the order of their ranges.
#include "many/MergeSummaries.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "common/BadInput.h"

namespace accelprops {
namespace {

// "FILE (paths "F" to "L")"
std::string named(const Shard& shard) {
    return shard.file + " (paths " + quotedExcerpt(shard.tally.paths->first) + " to " +
           quotedExcerpt(shard.tally.paths->last) + ")";
}

} // namespace

Tally mergeShards(std::vector<Shard> shards) {
    // A shard that named no path counts nothing, wherever it goes.
    shards.erase(std::remove_if(shards.begin(), shards.end(),
                                [](const Shard& shard) { return !shard.tally.paths; }),
                 shards.end());
    std::stable_sort(shards.begin(), shards.end(), [](const Shard& a, const Shard& b) {
        return a.tally.paths->first < b.tally.paths->first;
    });
    constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
    Tally merged;
    for (std::size_t i = 0; i < shards.size(); ++i) {
        const Tally& next = shards[i].tally;
        if (i > 0 && !(shards[i - 1].tally.paths->last < next.paths->first)) {
            const Shard& before = shards[i - 1];
            const bool same = before.tally.paths->first == next.paths->first &&
                              before.tally.paths->last == next.paths->last;
            throw BadInput("summary --merge: " + named(before) + " and " + named(shards[i]) + " " +
                           (same ? "cover the same paths: a shard given twice"
                                 : "overlap: the shards must cover disjoint ranges of the "
                                   "sorted paths"));
        }
        if (next.total > kMost - merged.total || next.skipped > kMost - merged.skipped) {
            throw BadInput("summary --merge: " + shards[i].file +
                           ": the counts add up beyond what this machine counts");
        }
        merged.append(next);
    }
    return merged;
}

} // namespace accelprops
