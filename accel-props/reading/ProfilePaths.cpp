// The paths of many profiles: the directory walk and the lists of paths.
#include "reading/ProfilePaths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

#include "common/BadInput.h"
#include "common/Interrupts.h"
#include "reading/Profile.h"

#ifdef _WIN32
# include <fcntl.h>
# include <io.h>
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

void addDirectory(const std::string& directory, ProfileList& list) {
    std::vector<std::string> found;
    std::vector<Skipped> skipped;
    std::error_code error;
    fs::recursive_directory_iterator it(directory, fs::directory_options::none, error);
    for (; !error && it != fs::recursive_directory_iterator() && !interrupted();
         it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code linkError;
        const bool link = entry.is_symlink(linkError);
        const bool named = entry.path().extension() == ".json";
        if (!named && !link) {
            continue;
        }
        std::error_code statusError;
        const fs::file_status status = entry.status(statusError);
        if (fs::is_regular_file(status)) {
            if (named) {
                found.push_back(entry.path().generic_string());
            }
        } else if (fs::is_directory(status) ? link : named) {
            // A directory itself is walked, whatever its name.
            skipped.push_back(
                {entry.path().generic_string(), whySkipped(status, link, statusError)});
        }
    }
    if (error) {
        cannotRead(directory, error);
    }
    std::sort(found.begin(), found.end());
    list.paths.insert(list.paths.end(), std::make_move_iterator(found.begin()),
                      std::make_move_iterator(found.end()));
    std::sort(skipped.begin(), skipped.end(),
              [](const Skipped& a, const Skipped& b) { return a.path < b.path; });
    list.skipped.insert(list.skipped.end(), std::make_move_iterator(skipped.begin()),
                        std::make_move_iterator(skipped.end()));
}

// A path given: a directory is walked, a file is a profile, and anything
// else is an error on the command line (`listed`: a profile, whose reading
// fails in its turn).
void addPath(const std::string& path, bool listed, ProfileList& list) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
        addDirectory(path, list);
    } else if (listed || fs::exists(status)) {
        list.paths.push_back(path);
    } else {
        cannotRead(path,
                   error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
    }
}

// The bytes of the list; BadInput when they cannot all be read (a closed
// standard input, a directory).
std::string readList(const std::string& list) {
    const bool standardInput = list == "-";
    const std::string name = standardInput ? std::string(kStandardInputName) : list;
#ifdef _WIN32
    if (standardInput) {
        _setmode(_fileno(stdin), _O_BINARY);
    }
#endif
    errno = 0;
    std::FILE* file = standardInput ? stdin : std::fopen(list.c_str(), "rb");
    if (file == nullptr) {
        cannotRead(name, errno);
    }
    std::string text;
    std::array<char, 1 << 16> chunk{};
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        text.append(chunk.data(), got);
        if (got == chunk.size()) {
            continue;
        }
        // A read cut short by a signal (where the handler does not restart
        // it): SIGINT ends the list where it is, any other signal goes on.
        if (std::ferror(file) != 0 && errno == EINTR) {
            std::clearerr(file);
            if (!interrupted()) {
                continue;
            }
        }
        break;
    }
    const int error = std::ferror(file) != 0 ? errno : 0;
    const bool failed = std::ferror(file) != 0;
    if (!standardInput) {
        std::fclose(file);
    }
    if (failed) {
        cannotRead(name, error);
    }
    return text;
}

} // namespace

// One a line (a CR before the line's end is no part of it, as Windows
// writes lines), or separated by NUL bytes with `nul`.
std::vector<std::string> listedPaths(const std::string& list, bool nul) {
    const std::string text = readList(list);
    std::vector<std::string> paths;
    const char separator = nul ? '\0' : '\n';
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find(separator, from);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::size_t last = end;
        if (!nul && last > from && text[last - 1] == '\r') {
            --last;
        }
        if (last > from) {
            paths.push_back(text.substr(from, last - from));
        }
        from = end + 1;
    }
    return paths;
}

ProfileList profilePaths(const ProfileSources& sources) {
    ProfileList list;
    for (const std::string& path : sources.paths) {
        if (path.empty()) {
            throw BadInput("a path is empty");
        }
        addPath(path, false, list);
    }
    if (sources.filesFrom) {
        for (const std::string& path : listedPaths(*sources.filesFrom, sources.nul)) {
            addPath(path, true, list);
        }
    }
    return list;
}

} // namespace accelprops
