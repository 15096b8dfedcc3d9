// The profiles that a run of many names: paths given, directories walked for
// their *.json files, and lists of more paths; with what a walk leaves out.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace accelprops {

// Where the profiles come from.
struct ProfileSources {
    // Files and directories (read recursively for *.json, in sorted order).
    std::vector<std::string> paths;
    // A file ("-": standard input) listing more paths, one a line, or
    // separated by NUL bytes with `nul`.
    std::optional<std::string> filesFrom;
    bool nul = false;
};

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

// The paths that a list names ("-": standard input), as ProfileSources
// reads them, empty lines left out. Throws BadInput when the list cannot
// be read; once SIGINT came, the paths read so far.
std::vector<std::string> listedPaths(const std::string& list, bool nul);

// The profiles that the sources name, in order: each path given, each
// directory's *.json files sorted by path, then the list's. Throws BadInput
// for an empty path, a path given on the command line that does not exist,
// a directory or list that cannot be read. A directory's symbolic links to
// directories are not followed. Once SIGINT came (Interrupts.h), the paths
// found so far.
ProfileList profilePaths(const ProfileSources& sources);

} // namespace accelprops
