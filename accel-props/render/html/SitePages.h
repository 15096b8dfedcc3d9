// The pages of a summary's site (commands/SummarySite.h) beside its index:
// where each lives in the folder, named by numbers alone and never by a
// profile's strings, and the pages of each list of machines, which are
// written as the machines come: a head, the entries, a foot, and last the
// line that says which of how many machines the page holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "explaining/Explanation.h"
#include "many/Machine.h"
#include "many/Tally.h"

namespace accelprops {

// Machines on one page of a list.
inline constexpr std::size_t kListPage = 1000;

// Paths from the folder's root, '/'-separated, numbered from 1. The pages
// in the subfolders reach each other and the index through "../", the
// machines' pages through "../../".
inline constexpr std::string_view kIndexFile = "index.html";
// Machines' pages are spread over kMachineFolders folders, N in folder
// N mod kMachineFolders: the workers, which write pages of consecutive
// numbers at once, then create them in different folders. In one folder
// they wait for each other's creates, and a folder of 100,000 costs twice
// as much to create a file in; either would break the bound of three
// times the summary's time (docs/performance.md).
inline constexpr std::size_t kMachineFolders = 1000;
inline constexpr std::string_view kUpFromMachine = "../../";
inline constexpr std::string_view kUpFromSkipped = "../";
std::string machineFolder(std::size_t number); // "machines/G", G from 1
std::string machineFile(std::size_t number);   // "machines/G/N.html", the N-th profile
std::string skippedFile(std::size_t number);   // "skipped/N.html", the N-th entry skipped
std::string listFile(std::size_t list, std::size_t page); // "lists/L-P.html"

// The titles of the lists (MachineLists.h numbers them).
std::string endListTitle(MachineEnd ending);
std::string valueListTitle(std::size_t key, const Held& held, Reason reason);
std::string skippedListTitle();

// The room that the range line of list `list` takes on each of its pages,
// for a list of at most `most` entries.
std::size_t listRangeWidth(std::size_t list, std::size_t most);
// Page `page` of a list up to its entries, the range line left as `width`
// spaces that begin at `rangeAt`.
std::string listPageHead(std::string_view title, std::size_t page, std::size_t width,
                         std::size_t& rangeAt);
// The range line of page `page` of a list of `count` entries ("machines
// 1,001–2,000 of 2,345", with the links to the pages before and after),
// padded with spaces to `width`.
std::string listPageRange(std::size_t list, std::size_t page, std::size_t count, std::size_t width);
// One entry: the link to its page (a path from the root), its file, and a
// message when there is one, cut to a line's length.
void appendListEntry(std::string& page, std::string_view target, std::string_view file,
                     std::string_view message);
// The page's end, with a link to the next page when `more`.
std::string listPageFoot(std::size_t list, std::size_t page, bool more);

} // namespace accelprops
