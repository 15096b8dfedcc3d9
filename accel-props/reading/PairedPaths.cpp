// Each side's relative paths, from its walk or its list.
#include "reading/PairedPaths.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace accelprops {
namespace {

// `path` less the `root` it starts with and the separators after it.
std::string relativeTo(const std::string& root, const std::string& path) {
    std::size_t from = path.compare(0, root.size(), root) == 0 ? root.size() : 0;
    while (from < path.size() && path[from] == '/') {
        ++from;
    }
    return path.substr(from);
}

} // namespace

SidePaths walkedSide(const std::string& root) {
    ProfileSources sources;
    sources.paths = {root};
    // A walk never waits: next() is false at its end, or once SIGINT came.
    ProfileStream stream(sources);
    SidePaths side;
    ProfileEntry entry;
    while (stream.next(entry)) {
        if (entry.skipped()) {
            side.skipped.push_back({relativeTo(root, entry.path), std::move(entry.why)});
        } else {
            side.paths.push_back(relativeTo(root, entry.path));
        }
    }
    return side;
}

std::vector<std::string> relativePaths(std::vector<std::string> listed, const std::string& list) {
    for (std::string& path : listed) {
        std::size_t from = 0;
        while (path.compare(from, 2, "./") == 0) {
            from += 2;
            while (from < path.size() && path[from] == '/') {
                ++from;
            }
        }
        path.erase(0, from);
        if (std::filesystem::path(path).has_root_path()) {
            throw BadInput("diff: " + list + " names " + quotedExcerpt(path) +
                           ", which is not relative to its side's directory");
        }
    }
    // "./" alone names no profile, as an empty line names none.
    listed.erase(std::remove(listed.begin(), listed.end(), std::string()), listed.end());
    return listed;
}

std::string underRoot(const std::string& root, const std::string& relative) {
    return !root.empty() && root.back() == '/' ? root + relative : root + "/" + relative;
}

} // namespace accelprops
