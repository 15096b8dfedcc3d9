// The paths of many profiles, one at a time: the directory walk and the
// lists of paths.
#include "reading/ProfilePaths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/BadInput.h"
#include "common/Interrupts.h"
#include "reading/Profile.h"

#include <fcntl.h>
#ifdef _WIN32
# include <io.h>
#else
# include <poll.h>
# include <unistd.h>
#endif

namespace accelprops {
namespace {

namespace fs = std::filesystem;

// Why the walk leaves out an entry that is not a regular file, by what
// the entry is once its link, if any, is followed.
std::string whySkipped(const fs::file_status& status, bool link, const std::error_code& error) {
    switch (status.type()) {
    case fs::file_type::directory:
        return "a symbolic link to a directory, not followed";
    case fs::file_type::not_found:
        return link ? "a dangling symbolic link" : "gone before it was read";
    case fs::file_type::fifo:
        return "a FIFO";
    case fs::file_type::socket:
        return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
        return "a device";
    default:
        return error ? "cannot be read: " + error.message() : "not a regular file";
    }
}

// One directory of a walk: the entries that matter, sorted, handed out one
// at a time. A subdirectory sorts as its name with "/" appended, so that a
// walk one directory at a time gives the paths in the order of the whole
// path strings ("a-b.json" < "a.json" < "a/x.json").
class Directory {
public:
    enum Kind : char { Profile = 'p', Walked = 'd', Left = 's' };
    struct Entry {
        Kind kind;
        const char* name; // with "/" for Walked
        const char* why;  // Left: why
    };

    // Reads the directory; throws BadInput, naming `root` (the directory
    // given), when it cannot be read. Stops early once SIGINT came.
    Directory(fs::path path, const std::string& root) : path_(std::move(path)) {
        std::error_code error;
        bool searchable = false; // a stat of an entry has succeeded
        fs::directory_iterator it(path_, fs::directory_options::none, error);
        for (; !error && it != fs::directory_iterator() && !interrupted(); it.increment(error)) {
            const fs::directory_entry& entry = *it;
            std::error_code linkError;
            const bool link = entry.is_symlink(linkError);
            const bool named = entry.path().extension() == ".json";
            const std::string name = entry.path().filename().generic_string();
            std::error_code statusError;
            if (!named && !link) {
                // A directory is walked, whatever its name; its type comes
                // with its name, without a stat.
                if (entry.is_directory(statusError)) {
                    add(Walked, name, "");
                }
                continue;
            }
            // A *.json that the directory lists as a regular file is read as
            // one without a stat, once a stat here has succeeded (none does
            // in a directory that cannot be searched) and when its path is
            // not too long for one: the summary's 40 µs of processor time a
            // profile (the stat took 1 to 2 µs).
            if (named && !link && searchable && fitsPath(name) &&
                entry.is_regular_file(statusError)) {
                add(Profile, name, "");
                continue;
            }
            const fs::file_status status = entry.status(statusError);
            searchable = searchable || !statusError;
            if (fs::is_regular_file(status)) {
                if (named) {
                    add(Profile, name, "");
                }
            } else if (fs::is_directory(status) && !link) {
                add(Walked, name, "");
            } else if (fs::is_directory(status) || named) {
                add(Left, name, whySkipped(status, link, statusError));
            }
        }
        if (error) {
            cannotRead(root, error);
        }
        const char* packed = packed_.data();
        std::sort(order_.begin(), order_.end(), [packed](std::size_t a, std::size_t b) {
            return std::strcmp(packed + a + 1, packed + b + 1) < 0;
        });
    }

    const fs::path& path() const { return path_; }

    bool next(Entry& entry) {
        if (at_ == order_.size()) {
            return false;
        }
        const char* at = packed_.data() + order_[at_++];
        entry.kind = static_cast<Kind>(at[0]);
        entry.name = at + 1;
        entry.why = entry.kind == Left ? entry.name + std::strlen(entry.name) + 1 : "";
        return true;
    }

private:
    // Whether the path of entry `name` is short enough for the system to
    // look up.
    bool fitsPath(const std::string& name) const {
#ifdef PATH_MAX
        return path_.native().size() + 1 + name.size() < PATH_MAX;
#else
        static_cast<void>(name);
        return false;
#endif
    }

    // Each entry packed as its kind, its name, NUL and, when Left, why and
    // NUL: a directory of 1,000,000 files (names of 23 bytes) sorts in 36
    // MB, where two strings per entry took 94 (the bound of 64 MB on the
    // largest process of a summary).
    void add(Kind kind, const std::string& name, const std::string& why) {
        order_.push_back(packed_.size());
        packed_ += static_cast<char>(kind);
        packed_ += name;
        if (kind == Walked) {
            packed_ += '/';
        }
        packed_ += '\0';
        if (kind == Left) {
            packed_ += why;
            packed_ += '\0';
        }
    }

    fs::path path_;
    std::string packed_;
    std::vector<std::size_t> order_; // offsets in packed_, sorted by name
    std::size_t at_ = 0;
};

// A list of paths, read as it comes: one a line (a CR before the line's end
// is no part of it, as Windows writes lines), or separated by NUL bytes.
class List {
public:
    enum Got { Path, NotYet, End };

    // Opens the list and reads what has come of it; BadInput when it cannot
    // be read (a closed standard input, a directory).
    List(const std::string& list, bool nul)
        : standardInput_(list == "-"),
          name_(standardInput_ ? std::string(kStandardInputName) : list), nul_(nul) {
#ifdef _WIN32
        if (standardInput_) {
            _setmode(_fileno(stdin), _O_BINARY);
        }
        fd_ = standardInput_ ? _fileno(stdin) : ::_open(list.c_str(), _O_RDONLY | _O_BINARY);
#else
        fd_ = standardInput_ ? STDIN_FILENO : ::open(list.c_str(), O_RDONLY);
#endif
        if (fd_ < 0) {
            cannotRead(name_, errno);
        }
        try {
            fill();
        } catch (...) {
            close();
            throw;
        }
    }
    ~List() { close(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    int descriptor() const { return fd_; }

    // The next path; NotYet when its bytes have not all come; End at the
    // end of the list, or where SIGINT cut it.
    Got next(std::string& path) {
        const char separator = nul_ ? '\0' : '\n';
        for (;;) {
            std::size_t end = text_.find(separator, from_);
            if (end == std::string::npos) {
                if (!ended_) {
                    if (interrupted()) {
                        return End;
                    }
                    text_.erase(0, from_);
                    from_ = 0;
                    if (!fill()) {
                        return NotYet;
                    }
                    continue;
                }
                if (from_ >= text_.size()) {
                    return End;
                }
                end = text_.size();
            }
            std::size_t last = end;
            if (!nul_ && last > from_ && text_[last - 1] == '\r') {
                --last;
            }
            const bool found = last > from_;
            if (found) {
                path.assign(text_, from_, last - from_);
            }
            from_ = end + 1;
            if (found) {
                return Path;
            }
        }
    }

private:
    // Appends to text_ the bytes that have come, or sets ended_ at the end
    // of the list; false when none have come yet (never on Windows, where
    // it waits for them). A read cut short by a signal (where the handler
    // does not restart it) is read again, unless the signal was SIGINT.
    bool fill() {
        std::array<char, 1 << 16> chunk{};
        for (;;) {
#ifdef _WIN32
            const int got = ::_read(fd_, chunk.data(), static_cast<unsigned>(chunk.size()));
#else
            pollfd ready{fd_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, 0);
            if (polled == 0) {
                return false;
            }
            const ssize_t got = polled > 0 ? ::read(fd_, chunk.data(), chunk.size()) : -1;
#endif
            if (got > 0) {
                text_.append(chunk.data(), static_cast<std::size_t>(got));
                return true;
            }
            if (got == 0) {
                ended_ = true;
                return true;
            }
            if (errno != EINTR) {
                cannotRead(name_, errno);
            }
            if (interrupted()) {
                return true;
            }
        }
    }

    void close() {
        if (fd_ >= 0 && !standardInput_) {
#ifdef _WIN32
            ::_close(fd_);
#else
            ::close(fd_);
#endif
        }
        fd_ = -1;
    }

    bool standardInput_;
    std::string name_;
    bool nul_;
    int fd_ = -1;
    std::string text_; // read, from from_ on not yet handed out
    std::size_t from_ = 0;
    bool ended_ = false;
};

} // namespace

struct ProfileStream::State {
    std::vector<std::string> paths;
    std::size_t nextPath = 0;
    std::optional<List> list;
    bool listedAsGiven = false;
    std::string root;            // the directory given or listed being walked
    std::vector<Directory> walk; // its directories open, outermost first
    std::size_t profiles = 0;
    bool ended = false;
    bool waiting = false;
};

ProfileStream::ProfileStream(const ProfileSources& sources) : state_(std::make_unique<State>()) {
    // The paths given are checked before any profile runs, as errors of the
    // command line.
    for (const std::string& path : sources.paths) {
        if (path.empty()) {
            throw BadInput("a path is empty");
        }
        std::error_code error;
        if (!fs::exists(fs::status(path, error))) {
            cannotRead(path,
                       error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
        }
    }
    state_->paths = sources.paths;
    if (sources.filesFrom) {
        state_->list.emplace(*sources.filesFrom, sources.nul);
    }
    state_->listedAsGiven = sources.listedAsGiven;
}

ProfileStream::~ProfileStream() = default;

bool ProfileStream::next(ProfileEntry& entry) {
    State& s = *state_;
    s.waiting = false;
    while (!interrupted()) {
        if (!s.walk.empty()) {
            Directory::Entry found{};
            if (!s.walk.back().next(found)) {
                s.walk.pop_back();
                continue;
            }
            if (found.kind == Directory::Walked) {
                fs::path path =
                    s.walk.back().path() / std::string(found.name, std::strlen(found.name) - 1);
                s.walk.emplace_back(std::move(path), s.root);
                continue;
            }
            entry.path = (s.walk.back().path() / found.name).generic_string();
            entry.why = found.why;
            if (!entry.skipped()) {
                ++s.profiles;
            }
            return true;
        }
        // The next path given or listed: a directory is walked, a file is a
        // profile, and anything else is an error of the command line (when
        // listed: a profile, whose reading fails in its turn).
        std::string path;
        bool listed = false;
        if (s.nextPath < s.paths.size()) {
            path = std::move(s.paths[s.nextPath++]);
        } else if (!s.list) {
            s.ended = true;
            return false;
        } else if (const List::Got got = s.list->next(path); got != List::Path) {
            s.waiting = got == List::NotYet;
            s.ended = got == List::End && !interrupted();
            return false;
        } else if (s.listedAsGiven) {
            entry.path = std::move(path);
            entry.why.clear();
            ++s.profiles;
            return true;
        } else {
            listed = true;
        }
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (fs::is_directory(status)) {
            s.root = path;
            s.walk.emplace_back(fs::path(path), s.root);
            continue;
        }
        if (!listed && !fs::exists(status)) {
            cannotRead(path,
                       error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
        }
        entry.path = std::move(path);
        entry.why.clear();
        ++s.profiles;
        return true;
    }
    return false;
}

bool ProfileStream::ended() const { return state_->ended; }

bool ProfileStream::waiting() const { return state_->waiting; }

int ProfileStream::descriptor() const { return state_->list ? state_->list->descriptor() : -1; }

std::size_t ProfileStream::profiles() const { return state_->profiles; }

} // namespace accelprops
