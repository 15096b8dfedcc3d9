// The profiles of a diff of two sets, paired by their path relative to each
// side's root: each side's relative paths, from its directory walk or its
// list, and a merge-join of the two ordered sequences into one sequence of
// paths, each on one side or on both.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/BadInput.h"
#include "reading/ProfilePaths.h"

namespace accelprops {

// One side's profiles: paths relative to its root, and the entries its walk
// left out (relative too).
struct SidePaths {
    std::vector<std::string> paths;
    std::vector<Skipped> skipped;
};

// The *.json files under the directory `root`, in byte order, as the
// summary walks a directory. Throws BadInput as ProfileStream does.
SidePaths walkedSide(const std::string& root);

// A list's paths as relative paths: a leading "./" dropped, and with it a
// path of "./" alone. Throws BadInput for an absolute path, naming `list`.
std::vector<std::string> relativePaths(std::vector<std::string> listed, const std::string& list);

// A relative path under `root`, joined as the walk joins them ("A/x.json").
std::string underRoot(const std::string& root, const std::string& relative);

// A path of the two sets: on side A, on side B, or on both (paired).
struct PairedPath {
    std::string path; // relative to the roots
    std::array<bool, 2> on{};
};

// Pulls each side's paths from next[s]() (nullopt at its end), each in
// strictly increasing byte order, and calls emit(PairedPath) in that order:
// a merge-join, which holds one path of each side at a time. Throws
// BadInput, naming the side by names[s], for a side out of order or naming
// a path twice (a list given unsorted; a walk is sorted).
template <typename NextA, typename NextB, typename Emit>
void mergeJoin(NextA&& nextA, NextB&& nextB, const std::array<std::string, 2>& names, Emit&& emit) {
    std::array<std::optional<std::string>, 2> head;
    std::array<std::string, 2> last;
    std::array<bool, 2> started{};
    const auto pull = [&](std::size_t s) {
        head[s] = s == 0 ? nextA() : nextB();
        if (!head[s]) {
            return;
        }
        if (started[s] && !(last[s] < *head[s])) {
            throw BadInput("diff: " + names[s] +
                           (last[s] == *head[s]
                                ? " names " + quotedExcerpt(*head[s]) + " twice"
                                : " is not in byte order: " + quotedExcerpt(*head[s]) +
                                      " comes after " + quotedExcerpt(last[s]) +
                                      " (sort it with LC_ALL=C sort, or sort -z for --null)"));
        }
        started[s] = true;
        last[s] = *head[s];
    };
    pull(0);
    pull(1);
    while (head[0] || head[1]) {
        PairedPath paired;
        if (head[0] && head[1] && *head[0] == *head[1]) {
            paired.path = *head[0];
            paired.on = {true, true};
        } else {
            const std::size_t s = !head[1] || (head[0] && *head[0] < *head[1]) ? 0 : 1;
            paired.path = *head[s];
            paired.on[s] = true;
        }
        const std::array<bool, 2> taken = paired.on;
        emit(std::move(paired));
        for (std::size_t s = 0; s < 2; ++s) {
            if (taken[s]) {
                pull(s);
            }
        }
    }
}

} // namespace accelprops
