// Renders the list pages of a summary's site and names its files.
#include "render/html/SitePages.h"

#include <algorithm>
#include <optional>

#include "common/Accelerators.h"
#include "common/DisplayText.h"
#include "explaining/ReasonCodes.h"
#include "render/html/HtmlText.h"
#include "render/html/ManyRunsPage.h"

namespace accelprops {
namespace {

// A message in a list is cut here, and a value in a list's title: the
// machine's page shows more of it.
constexpr std::size_t kMessageLimit = 400;
constexpr std::size_t kValueLimit = 200;

// 12345 as "12,345".
std::string grouped(std::size_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

std::string pageName(std::size_t list, std::size_t page) {
    return std::to_string(list) + "-" + std::to_string(page) + ".html";
}

std::string rangeLine(std::size_t list, std::size_t page, std::size_t first, std::size_t last,
                      std::size_t count, bool before, bool after) {
    std::string line;
    if (before) {
        line +=
            "<a href=\"" + pageName(list, page - 1) + "\" rel=\"prev\">previous page</a> \xC2\xB7 ";
    }
    line += "machines " + grouped(first) + "\xE2\x80\x93" + grouped(last) + " of " + grouped(count);
    if (after) {
        line += " \xC2\xB7 <a href=\"" + pageName(list, page + 1) + "\" rel=\"next\">next page</a>";
    }
    return line;
}

} // namespace

std::string machineFolder(std::size_t number) {
    return "machines/" + std::to_string(number % kMachineFolders);
}
std::string machineFile(std::size_t number) {
    return machineFolder(number) + "/" + std::to_string(number) + ".html";
}
std::string skippedFile(std::size_t number) {
    return "skipped/" + std::to_string(number) + ".html";
}
std::string listFile(std::size_t list, std::size_t page) { return "lists/" + pageName(list, page); }

std::string endListTitle(MachineEnd ending) {
    return std::string("Machines whose run ended as ") + endCode(ending);
}

std::string valueListTitle(std::size_t key, const Held& held, Reason reason) {
    // A long value is cut: each page of the list repeats its title.
    std::optional<std::string> value = held.value;
    std::string more;
    if (value && value->size() > kValueLimit) {
        std::size_t kept = kValueLimit;
        while (kept > 0 && (static_cast<unsigned char>((*value)[kept]) & 0xC0) == 0x80) {
            --kept;
        }
        more = "\xE2\x80\xA6 (" + std::to_string(value->size() - kept) + " bytes more)";
        value->resize(kept);
    }
    return "Machines with " + keysInMapOrder()[key] + " " + heldValue(value, held.written) + more +
           ", for " + std::string(reasonCode(reason));
}

std::string skippedListTitle() { return "Entries skipped by the directory walk"; }

std::size_t listRangeWidth(std::size_t list, std::size_t most) {
    // The longest line: every number at its widest, both links.
    const std::size_t pages = std::max<std::size_t>(1, (most + kListPage - 1) / kListPage);
    return rangeLine(list, pages + 1, most, most, most, true, true).size();
}

std::string listPageHead(std::string_view title, std::size_t page, std::size_t width,
                         std::size_t& rangeAt) {
    std::string head;
    openManyRunsPage(head, title);
    head += "<p><a href=\"../";
    head += kIndexFile;
    head += "\">The summary</a></p>\n<p>";
    rangeAt = head.size();
    head.append(width, ' ');
    head += "</p>\n<ol start=\"" + std::to_string((page - 1) * kListPage + 1) + "\">\n";
    return head;
}

std::string listPageRange(std::size_t list, std::size_t page, std::size_t count,
                          std::size_t width) {
    const std::size_t first = (page - 1) * kListPage + 1;
    const std::size_t last = std::min(count, page * kListPage);
    std::string line = rangeLine(list, page, first, last, count, page > 1, last < count);
    line.resize(std::max(width, line.size()), ' ');
    return line;
}

void appendListEntry(std::string& page, std::string_view target, std::string_view file,
                     std::string_view message) {
    page += "<li><a href=\"../";
    page += target;
    page += "\"><code>";
    appendHtmlText(page, file);
    page += "</code></a>";
    if (!message.empty()) {
        page += ": ";
        std::size_t kept = std::min(message.size(), kMessageLimit);
        // Not in the middle of a character.
        while (kept < message.size() && kept > 0 &&
               (static_cast<unsigned char>(message[kept]) & 0xC0) == 0x80) {
            --kept;
        }
        appendHtmlText(page, message.substr(0, kept));
        if (kept < message.size()) {
            page += "\xE2\x80\xA6";
        }
    }
    page += "</li>\n";
}

std::string listPageFoot(std::size_t list, std::size_t page, bool more) {
    std::string foot = "</ol>\n<p>";
    if (page > 1) {
        foot +=
            "<a href=\"" + pageName(list, page - 1) + "\" rel=\"prev\">previous page</a> \xC2\xB7 ";
    }
    if (more) {
        foot += "<a href=\"" + pageName(list, page + 1) + "\" rel=\"next\">next page</a> \xC2\xB7 ";
    }
    foot += "<a href=\"../";
    foot += kIndexFile;
    foot += "\">the summary</a></p>\n";
    closeManyRunsPage(foot);
    return foot;
}

} // namespace accelprops
