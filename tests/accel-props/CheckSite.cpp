// Checks a folder that `accel-props summary --format html --output DIR`
// wrote: its files are named by numbers alone; every page has the single
// page's Content-Security-Policy and no script or source; every link is
// relative, stays in the folder and reaches a file there, and every file is
// reached from index.html; each count on the index links to a list whose
// pages, followed by their "next" links, hold that many entries and say so
// in their range lines; a count that links nowhere is 0. With --plain PAGE
// (the same summary's single page), the index without its links is PAGE,
// byte for byte.
//
//   check-site DIR [--plain PAGE]
#include <algorithm>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

int failures = 0;

// Says what failed, its parts written one after another.
template <typename... Parts> void fail(const Parts&... parts) {
    if (++failures <= 50) {
        std::cerr << "FAIL: ";
        (std::cerr << ... << parts) << "\n";
    }
}

// The file's bytes, read at the size the file system gives; a file that
// cannot be read fails the check.
std::string readAll(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    std::string text(error ? 0 : static_cast<std::size_t>(size), '\0');
    if (error || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        fail(path.generic_string(), ": cannot be read");
        return {};
    }
    return text;
}

std::vector<std::string> matches(const std::string& text, const std::regex& pattern,
                                 std::size_t group = 1) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[group].str());
    }
    return found;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

const std::string kPolicy =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
    "'unsafe-inline'; base-uri 'none'; form-action 'none'\">";

// The entries of the list whose first page is `first` (a path from the
// root), followed page by page; the pages' range lines checked on the way.
std::size_t listEntries(const fs::path& root, const std::string& first, std::size_t count) {
    static const std::regex next("<a href=\"([0-9]+-[0-9]+\\.html)\" rel=\"next\">");
    static const std::regex range("machines ([0-9,]+)\xE2\x80\x93([0-9,]+) of ([0-9,]+)");
    std::size_t entries = 0;
    std::set<std::string> seen;
    for (std::string page = first; !page.empty();) {
        if (!seen.insert(page).second) {
            fail(first, ": its pages go round in a circle at ", page);
            break;
        }
        const std::string text = readAll(root / page);
        const std::size_t here = occurrences(text, "<li><a href=\"../");
        std::smatch m;
        const auto digits = [](std::string s) {
            s.erase(std::remove(s.begin(), s.end(), ','), s.end());
            return std::stoull(s);
        };
        if (!std::regex_search(text, m, range)) {
            fail(page, ": no range line");
        } else if (digits(m[1]) != entries + 1 || digits(m[2]) != entries + here ||
                   digits(m[3]) != count) {
            fail(page, ": says ", m[0].str(), " for entries ", std::to_string(entries + 1), " to ",
                 std::to_string(entries + here), " of ", std::to_string(count));
        }
        entries += here;
        const std::vector<std::string> onward = matches(text, next);
        page = onward.empty() ? std::string()
                              : (fs::path(page).parent_path() / onward.front()).generic_string();
    }
    return entries;
}

int check(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--plain")) {
        std::cerr << "usage: check-site DIR [--plain PAGE]\n";
        return 2;
    }
    const fs::path root = fs::path(argv[1]).lexically_normal();
    const std::regex named("index\\.html|lists/[0-9]+-[0-9]+\\.html|machines/[0-9]+/[0-9]+\\.html|"
                           "skipped/[0-9]+\\.html");
    const std::regex href("href=\"([^\"]*)\"");
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).generic_string();
        if (entry.is_directory()) {
            continue;
        }
        files.insert(name);
        if (!std::regex_match(name, named)) {
            fail("a file named otherwise than by numbers: ", name);
        }
    }
    if (files.count("index.html") == 0) {
        fail("no index.html");
        return 1;
    }

    // Every page, from the index on: its head, its links.
    std::set<std::string> reached{"index.html"};
    std::vector<std::string> todo{"index.html"};
    std::size_t links = 0;
    while (!todo.empty()) {
        const std::string page = todo.back();
        todo.pop_back();
        const std::string text = readAll(root / page);
        if (occurrences(text, kPolicy) != 1 || occurrences(text, "http-equiv") != 1) {
            fail(page, ": not the single page's Content-Security-Policy");
        }
        static const std::regex loads("<(script|img|iframe|object|embed|link)\\b|<[a-z][^>]*\\s("
                                      "src|on[a-z]+)\\s*=|url\\(|@import");
        if (std::regex_search(text, loads)) {
            fail(page, ": holds a script, a handler or something that loads");
        }
        for (const std::string& target : matches(text, href)) {
            ++links;
            if (target.empty() || target.find(':') != std::string::npos || target[0] == '/' ||
                target.find('\\') != std::string::npos || target.find('#') != std::string::npos) {
                fail(page, ": links to ", target, ", no relative path of a file");
                continue;
            }
            const fs::path resolved = (fs::path(page).parent_path() / target).lexically_normal();
            const std::string name = resolved.generic_string();
            if (name.rfind("..", 0) == 0) {
                fail(page, ": links out of the folder: ", target);
            } else if (files.count(name) == 0) {
                fail(page, ": links to ", target, ", which is not there");
            } else if (reached.insert(name).second) {
                todo.push_back(name);
            }
        }
        std::string up; // from the page back to the folder's root
        for (const char c : page) {
            up += c == '/' ? "../" : "";
        }
        if (page != "index.html" &&
            text.find("href=\"" + up + "index.html\"") == std::string::npos) {
            fail(page, ": no link back to the summary");
        }
    }
    for (const std::string& file : files) {
        if (reached.count(file) == 0) {
            fail("no page links to ", file);
        }
    }

    // Each count on the index, against its list.
    const std::string index = readAll(root / "index.html");
    const std::regex counted("<a href=\"(lists/[0-9]+-1\\.html)\">([0-9]+)</a>");
    std::size_t counts = 0;
    for (auto it = std::sregex_iterator(index.begin(), index.end(), counted);
         it != std::sregex_iterator(); ++it) {
        ++counts;
        const std::size_t count = std::stoull((*it)[2].str());
        const std::size_t entries = listEntries(root, (*it)[1].str(), count);
        if (entries != count) {
            fail("index.html counts ", std::to_string(count), " for ", (*it)[1].str(),
                 ", whose pages list ", std::to_string(entries));
        }
    }
    for (const char* unlinked : {"<td class=\"num\">([^<]*)</td>", "<h2>[^<:]+: ([0-9]+)"}) {
        for (const std::string& plain : matches(index, std::regex(unlinked))) {
            if (plain != "0") {
                fail("index.html: the count ", plain, " links to no list");
            }
        }
    }
    if (argc == 4) {
        const std::string unlinked =
            std::regex_replace(index, std::regex("<a href=\"[^\"]*\">|</a>"), "");
        if (unlinked != readAll(argv[3])) {
            fail("index.html without its links is not the single page ", std::string(argv[3]));
        }
    }
    std::cout << "check-site: " << files.size() << " files, " << links << " links, " << counts
              << " counts checked, " << failures << " failures\n";
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return check(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "check-site: " << error.what() << "\n";
        return 2;
    }
}
