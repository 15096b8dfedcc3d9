// The summary as a folder of pages (summary --format html --output DIR):
// index.html, the summary's page with each count a link to the machines it
// counts; lists/, each such list in pages of kListPage machines; machines/
// and skipped/, a page per profile and per entry the walk skipped, each
// named by its place in the order of the paths. The workers render and
// write the machines' pages; the lists are written as the machines come, through one
// bounded buffer and one file open at a time, and each page's range line is
// written in last, once the lists' lengths are known. Memory holds the
// counts, a record per list and the buffer, never the machines.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "many/Machine.h"
#include "many/MachineLists.h"
#include "many/Tally.h"
#include "reading/ProfilePaths.h"

namespace accelprops {

// A file of the site that could not be written: the summary's status 3.
struct SiteWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SummarySite {
public:
    // Throws BadInput unless `dir` is missing or an empty folder: a site
    // is written into no folder that holds anything, so that none of it
    // is overwritten.
    static void check(const std::string& dir);

    // Creates the folder and its subfolders; `most`: the most entries that
    // one list can have (the paths, or the entries skipped).
    SummarySite(const std::string& dir, std::size_t most);

    // The next number handed to a worker for its machine's page: makes the
    // page's folder (SitePages.h) when the number is the first in it.
    void give(std::size_t number);

    // The next entry skipped by the walk, the next profile of the paths.
    void skip(const Skipped& entry);
    void add(const std::string& path, const Machine& machine);

    // Ends the lists, writes their range lines, and the index from `tally`.
    // Removes the pages of machines numbered past those added (an
    // interrupted summary's workers wrote them), and their folders left
    // empty: `given` is the last number handed to a worker.
    void finish(const Tally& tally, std::size_t given);

    // Writes the page of the `number`-th profile into the folder `dir`, in
    // a worker, so that the summary's process does not write every page
    // itself (the folder's bound of three times the summary's time needs
    // it). False if it could not be written: the process writes it then,
    // and says why.
    static bool writeMachinePage(const std::string& dir, std::size_t number, std::string_view page);

private:
    struct List {
        std::string title;
        std::size_t count = 0;   // entries so far
        std::size_t width = 0;   // of the range line
        std::size_t rangeAt = 0; // where the range line begins in each page
        std::string buffer;      // entries of the current page not yet written
        bool started = false;    // the current page's file is there
    };

    void open(std::string title);
    // Appends an entry made by appendListEntry() to list `number`.
    void entry(std::size_t number, std::string_view bytes);
    void flush(List& list, std::size_t number);
    void write(const std::string& file, std::string_view bytes, bool append);

    std::filesystem::path root_;
    std::size_t most_;
    MachineLists lists_;
    std::vector<List> all_; // by number, from 1
    std::size_t buffered_ = 0;
    std::size_t machines_ = 0;
    std::size_t skipped_ = 0;
};

} // namespace accelprops
