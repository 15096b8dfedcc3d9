// Both sides' relative paths, from their walks or their lists, merge-joined.
#include "reading/PairedPaths.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>

#include "common/BadInput.h"
#include "common/DisplayText.h"
#include "reading/Profile.h"
#include "reading/ProfilePaths.h"

#ifndef _WIN32
# include <sys/stat.h>
#endif

namespace accelprops {
namespace {

constexpr std::array<const char*, 2> kSideNames = {"A", "B"};

// `path` less the `root` it starts with and the separators after it.
std::string relativeTo(const std::string& root, const std::string& path) {
    std::size_t from = path.compare(0, root.size(), root) == 0 ? root.size() : 0;
    while (from < path.size() && path[from] == '/') {
        ++from;
    }
    return path.substr(from);
}

// A listed path made relative: a leading "./" dropped; false when nothing
// is left, as "./" alone names no profile, as an empty line names none.
// Throws BadInput for an absolute path, naming the list by `list`.
bool relativeListed(std::string& path, const std::string& list) {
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
    return !path.empty();
}

// One side as the merge-join reads it: its stream, the head it holds, and
// an entry its walk skipped, waiting to be given.
struct Side {
    std::unique_ptr<ProfileStream> stream;
    bool walked = false;
    std::string root; // a walk's, stripped from its paths
    std::string name; // for the messages: "the walk of A", "the list ..."
    std::optional<std::string> head;
    std::optional<PairedEntry> skipped;
    std::string last; // the last path taken, to check the order
    bool started = false;
    bool done = false; // its stream came to its end

    // Pulls until the side holds a head or a skipped entry, or its stream
    // ends, waits or stops.
    void fill(std::size_t s) {
        ProfileEntry entry;
        while (!head && !skipped && !done) {
            if (!stream->next(entry)) {
                done = stream->ended();
                return;
            }
            if (walked) {
                entry.path = relativeTo(root, entry.path);
            } else if (!relativeListed(entry.path, name)) {
                continue;
            }
            if (entry.skipped()) {
                skipped.emplace();
                skipped->path = std::move(entry.path);
                skipped->on[s] = true;
                skipped->why = std::move(entry.why);
                return;
            }
            if (started && !(last < entry.path)) {
                throw BadInput("diff: " + name +
                               (last == entry.path
                                    ? " names " + quotedExcerpt(entry.path) + " twice"
                                    : " is not in byte order: " + quotedExcerpt(entry.path) +
                                          " comes after " + quotedExcerpt(last) +
                                          " (sort it with LC_ALL=C sort, or sort -z for --null)"));
            }
            started = true;
            last = entry.path;
            head = std::move(entry.path);
        }
    }

    bool finished() const { return done && !head && !skipped; }
};

} // namespace

struct PairedPaths::State {
    // One side, or two: one list names the paths of both, each paired.
    std::vector<Side> sides;
    bool waiting = false;
    int descriptor = -1;

    bool ended() const {
        for (const Side& side : sides) {
            if (!side.finished()) {
                return false;
            }
        }
        return true;
    }
};

PairedPaths::PairedPaths(const PairedSources& sources) : state_(std::make_unique<State>()) {
    const std::size_t count = sources.lists.size() == 1 ? 1 : 2;
    for (std::size_t s = 0; s < count; ++s) {
        Side side;
        ProfileSources stream;
        if (sources.lists.empty()) {
            stream.paths = {sources.roots[s]};
            side.walked = true;
            side.root = sources.roots[s];
            side.name = std::string("the walk of ") + kSideNames[s];
        } else {
            const std::string& list = sources.lists[s];
            stream.filesFrom = list;
            stream.nul = sources.nul;
            stream.listedAsGiven = true;
            side.name =
                "the list " + (list == "-" ? std::string(kStandardInputName) : inQuotes(list));
        }
        side.stream = std::make_unique<ProfileStream>(stream);
        state_->sides.push_back(std::move(side));
    }
#ifndef _WIN32
    // Two lists read from one pipe would split its lines between them.
    if (count == 2 && !sources.lists.empty()) {
        struct stat a {};
        struct stat b {};
        if (::fstat(state_->sides[0].stream->descriptor(), &a) == 0 &&
            ::fstat(state_->sides[1].stream->descriptor(), &b) == 0 && a.st_dev == b.st_dev &&
            a.st_ino == b.st_ino && (S_ISFIFO(a.st_mode) || S_ISSOCK(a.st_mode))) {
            throw BadInput("diff: " + state_->sides[0].name + " and " + state_->sides[1].name +
                           " are one pipe, which holds one list");
        }
    }
#endif
}

PairedPaths::~PairedPaths() = default;

bool PairedPaths::next(PairedEntry& entry) {
    State& st = *state_;
    st.waiting = false;
    std::vector<Side>& sides = st.sides;
    for (std::size_t s = 0; s < sides.size(); ++s) {
        sides[s].fill(s);
    }
    for (std::size_t s = 0; s < sides.size(); ++s) {
        if (sides[s].skipped) {
            entry = std::move(*sides[s].skipped);
            sides[s].skipped.reset();
            sides[s].fill(s);
            return true;
        }
    }
    for (const Side& side : sides) {
        if (!side.head && !side.done) {
            // Its next bytes have not come, or SIGINT stopped it.
            st.waiting = side.stream->waiting();
            st.descriptor = side.stream->descriptor();
            return false;
        }
    }
    if (st.ended()) {
        return false;
    }
    entry.why.clear();
    entry.on = {};
    std::array<bool, 2> taken{};
    if (sides.size() == 1) {
        taken[0] = true;
        entry.on = {true, true};
    } else if (sides[0].head && sides[1].head && *sides[0].head == *sides[1].head) {
        taken = {true, true};
        entry.on = taken;
    } else {
        const std::size_t s =
            !sides[1].head || (sides[0].head && *sides[0].head < *sides[1].head) ? 0 : 1;
        taken[s] = true;
        entry.on[s] = true;
    }
    const std::size_t first = taken[0] ? 0 : 1;
    entry.path = std::move(*sides[first].head);
    // The sides taken are pulled again now, so that the end is known as
    // soon as the last path is given.
    for (std::size_t s = 0; s < sides.size(); ++s) {
        if (taken[s]) {
            sides[s].head.reset();
            sides[s].fill(s);
        }
    }
    return true;
}

bool PairedPaths::ended() const { return state_->ended(); }

bool PairedPaths::waiting() const { return state_->waiting; }

int PairedPaths::descriptor() const { return state_->descriptor; }

std::string underRoot(const std::string& root, const std::string& relative) {
    return !root.empty() && root.back() == '/' ? root + relative : root + "/" + relative;
}

} // namespace accelprops
