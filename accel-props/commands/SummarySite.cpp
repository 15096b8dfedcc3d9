// Writes the summary's folder of pages.
#include "commands/SummarySite.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#ifndef _WIN32
# include <fcntl.h>
# include <unistd.h>
#endif

#include "common/BadInput.h"
#include "common/DisplayText.h"
#include "render/html/MachinePage.h"
#include "render/html/SitePages.h"
#include "render/html/SummaryPage.h"

namespace accelprops {
namespace {

namespace fs = std::filesystem;

// The entries that wait in memory for all lists together, at most: past it
// every list's buffer is written out (the memory bound of the summary).
constexpr std::size_t kBuffered = 4 << 20;

[[noreturn]] void cannotWrite(const fs::path& path, const std::error_code& error) {
    throw SiteWriteError("cannot write " + shown(path.string()) + ": " +
                         (error ? error.message() : std::string("write error")));
}

std::error_code lastError() { return {errno, std::generic_category()}; }

// Writes `bytes` to `path`, in place of what it held or after it; false,
// with errno, when that fails. With POSIX calls where there are: a stream's
// buffer and locale per page would cost a tenth of the folder's bound of
// three times the summary's time.
bool putFile(const fs::path& path, std::string_view bytes, bool append) {
    errno = 0;
#ifdef _WIN32
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
#else
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
    if (fd < 0) {
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            ::close(fd);
            errno = error;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return ::close(fd) == 0;
#endif
}

} // namespace

void SummarySite::check(const std::string& dir) {
    if (dir.empty()) {
        throw BadInput("summary: --output names no folder (an empty path)");
    }
    std::error_code error;
    const fs::file_status status = fs::status(dir, error);
    if (!fs::exists(status)) {
        return;
    }
    const std::string name = "summary: --output " + shown(dir);
    if (!fs::is_directory(status)) {
        throw BadInput(name + ": is there and is no folder (name a new or an empty folder)");
    }
    fs::directory_iterator entries(dir, error);
    if (error) {
        cannotRead(name, error);
    }
    if (entries != fs::directory_iterator()) {
        throw BadInput(name + ": the folder is not empty (name a new or an empty folder; "
                              "nothing in it was changed)");
    }
}

SummarySite::SummarySite(const std::string& dir, std::size_t most) : root_(dir), most_(most) {
    for (const char* folder : {"", "machines", "lists", "skipped"}) {
        std::error_code error;
        fs::create_directories(root_ / folder, error);
        if (error) {
            cannotWrite(root_ / folder, error);
        }
    }
    all_.emplace_back(); // numbers from 1
    for (std::size_t e = 0; e < kMachineEnds; ++e) {
        open(endListTitle(static_cast<MachineEnd>(e)));
    }
    open(skippedListTitle());
}

void SummarySite::open(std::string title) {
    List list;
    list.title = std::move(title);
    list.width = listRangeWidth(all_.size(), most_);
    all_.push_back(std::move(list));
}

void SummarySite::give(std::size_t number) {
    if (number <= kMachineFolders) {
        const fs::path folder = root_ / machineFolder(number);
        std::error_code error;
        fs::create_directory(folder, error);
        if (error) {
            cannotWrite(folder, error);
        }
    }
}

void SummarySite::skip(const Skipped& entry) {
    const std::string target = skippedFile(++skipped_);
    write(target, unranPage(entry.path, MachineLists::kSkippedList, entry.why), false);
    std::string bytes;
    appendListEntry(bytes, target, entry.path, entry.why);
    this->entry(MachineLists::kSkippedList, bytes);
}

void SummarySite::add(const std::string& path, const Machine& machine) {
    const std::string target = machineFile(++machines_);
    const std::size_t endList = MachineLists::endList(machine.ending);
    // An empty page: its worker wrote it, unless the worker died.
    if (machine.ending == MachineEnd::WorkerDied) {
        write(target, unranPage(path, endList, machine.message), false);
    } else if (!machine.page.empty()) {
        write(target, machine.page, false);
    }
    std::string bytes;
    appendListEntry(bytes, target, path, machine.message);
    entry(endList, bytes);
    // The machines that the tally counts under the keys (Tally::add).
    if (machine.ending == MachineEnd::BadInput || machine.ending == MachineEnd::WorkerDied) {
        return;
    }
    // One entry, without the message, on the list of each key's value.
    bytes.clear();
    appendListEntry(bytes, target, path, {});
    for (std::size_t k = 0; k < kKeys; ++k) {
        const Held held{machine.values[k], writtenFor(machine.reasons[k])};
        bool isNew = false;
        const std::size_t list = lists_.join(k, held, machine.reasons[k], isNew);
        if (isNew) {
            open(valueListTitle(k, held, machine.reasons[k]));
        }
        entry(list, bytes);
    }
}

void SummarySite::entry(std::size_t number, std::string_view bytes) {
    List& list = all_[number];
    if (list.count > 0 && list.count % kListPage == 0) {
        // The page is full and one more comes: the page ends with a link to the next.
        flush(list, number);
        write(listFile(number, list.count / kListPage),
              listPageFoot(number, list.count / kListPage, true), true);
        list.started = false;
    }
    ++list.count;
    list.buffer += bytes;
    buffered_ += bytes.size();
    if (buffered_ > kBuffered) {
        for (std::size_t n = 1; n < all_.size(); ++n) {
            flush(all_[n], n);
        }
    }
}

void SummarySite::flush(List& list, std::size_t number) {
    if (list.buffer.empty()) {
        return;
    }
    const std::size_t page = (list.count - 1) / kListPage + 1;
    if (list.started) {
        write(listFile(number, page), list.buffer, true);
    } else {
        std::string head = listPageHead(list.title, page, list.width, list.rangeAt);
        head += list.buffer;
        write(listFile(number, page), head, false);
        list.started = true;
    }
    buffered_ -= list.buffer.size();
    std::string().swap(list.buffer);
}

void SummarySite::finish(const Tally& tally, std::size_t given) {
    for (std::size_t n = machines_ + 1; n <= given; ++n) {
        std::error_code ignored;
        fs::remove(root_ / machineFile(n), ignored);
    }
    for (std::size_t n = machines_ + 1; n <= std::min(given, kMachineFolders); ++n) {
        std::error_code ignored;
        fs::remove(root_ / machineFolder(n), ignored); // only when empty
    }
    for (std::size_t n = 1; n < all_.size(); ++n) {
        List& list = all_[n];
        if (list.count == 0) {
            continue;
        }
        flush(list, n);
        const std::size_t pages = (list.count - 1) / kListPage + 1;
        write(listFile(n, pages), listPageFoot(n, pages, false), true);
        // The range lines, now that the list's length is known: written into
        // the room left for them, so that no list waits in memory for its end
        // (the memory bound in docs/performance.md).
        for (std::size_t page = 1; page <= pages; ++page) {
            const fs::path path = root_ / listFile(n, page);
            const std::string line = listPageRange(n, page, list.count, list.width);
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(list.rangeAt));
            file.write(line.data(), static_cast<std::streamsize>(line.size()));
            file.close();
            if (!file) {
                cannotWrite(path, lastError());
            }
        }
    }
    std::ostringstream index;
    printSummaryPage(index, tally, lists_);
    write(std::string(kIndexFile), index.str(), false);
}

bool SummarySite::writeMachinePage(const std::string& dir, std::size_t number,
                                   std::string_view page) {
    return putFile(fs::path(dir) / machineFile(number), page, false);
}

void SummarySite::write(const std::string& file, std::string_view bytes, bool append) {
    const fs::path path = root_ / file;
    if (!putFile(path, bytes, append)) {
        cannotWrite(path, lastError());
    }
}

} // namespace accelprops
