// The profiles that a run of many names, one at a time: paths given,
// directories walked for their *.json files, and lists of more paths; with
// what a walk leaves out. Nothing holds them all: memory grows with the
// largest directory, not with the number of profiles.
#pragma once

#include <cstddef>
#include <memory>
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
    // The list's paths handed out as they are, neither looked at nor
    // walked: the set diff's, relative to a side's directory.
    bool listedAsGiven = false;
};

// An entry of a directory that the walk does not read, and why: a *.json
// that is no regular file (a FIFO, a dangling link, ...) or a symbolic link
// to a directory.
struct Skipped {
    std::string path;
    std::string why;
};

// One entry of the stream: a profile's path, or (`why` not empty) an entry
// that the walk skipped.
struct ProfileEntry {
    std::string path;
    std::string why;

    bool skipped() const { return !why.empty(); }
};

// The profiles that the sources name, in order: each path given, each
// directory's *.json files sorted by path (the entries skipped in their
// place among them), then the list's, read as they come. A directory's
// symbolic links to directories are not followed.
class ProfileStream {
public:
    // Throws BadInput for an empty path, a path given that does not exist,
    // a list that cannot be opened or whose first bytes cannot be read.
    explicit ProfileStream(const ProfileSources& sources);
    ~ProfileStream();
    ProfileStream(const ProfileStream&) = delete;
    ProfileStream& operator=(const ProfileStream&) = delete;

    // The next entry; false at the end, once SIGINT came (Interrupts.h), or
    // while the list's next bytes have not come (waiting()): the list is
    // never waited for here, except on Windows. Throws BadInput for a
    // directory or the list that cannot be read.
    bool next(ProfileEntry& entry);
    // Whether next() came to the end of the sources (not stopped by SIGINT).
    bool ended() const;
    // Whether the last next() found nothing for want of the list's bytes.
    bool waiting() const;
    // The descriptor that becomes readable when the list has more: -1
    // without a list.
    int descriptor() const;
    // How many profiles next() has given so far.
    std::size_t profiles() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace accelprops
