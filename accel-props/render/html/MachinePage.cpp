// Renders a machine's lean page.
#include "render/html/MachinePage.h"

#include <cstddef>
#include <string>

#include "common/Accelerators.h"
#include "common/DisplayText.h"
#include "explaining/Explanation.h"
#include "explaining/ExplanationText.h"
#include "many/Machine.h"
#include "many/MachineLists.h"
#include "render/html/HtmlPage.h"
#include "render/html/HtmlText.h"
#include "render/html/MapTable.h"
#include "render/html/SitePages.h"
#include "render/text/EndText.h"

namespace accelprops {
namespace {

// Entries of one list, and rows of the map before the run, shown at most,
// as on the report's page.
constexpr std::size_t kRowLimit = 1000;
// Longer strings are cut, each cut saying how much it leaves out: a name, an
// entry or a value; a reason, a message or a description (the size bound above).
constexpr std::size_t kNameLimit = 120;
constexpr std::size_t kLineLimit = 400;
// A page's room reserved at first: most pages are 4 to 6 KB.
constexpr std::size_t kPageRoom = 8192;

// The style of the report's page cut to what this page uses, on the
// system's colours and tints that read on light and dark alike (the size
// bound above).
constexpr const char* kColours = ":root{color-scheme:light dark;--bg:Canvas;--fg:CanvasText}";
constexpr const char* kStyle =
    R"(td,dd,li{overflow-wrap:anywhere}
code{font:.875rem ui-monospace,monospace}
table{border-collapse:collapse;width:100%}
th,td{border:1px solid #8888;padding:.4rem;text-align:left;vertical-align:top}
.yes{background:#4caf5030}.no{background:#e5393530}.partly{background:#ffb30040}.unwritten{background:#8883}
.yes b::before{content:"\2713\a0"}.no b::before{content:"\2717\a0"}.unwritten b::before{content:"\2013\a0"}
.alert{border:2px solid #d32f2f;padding:0 1rem}.esc{background:#ffc10760}.note{font-style:italic})";

// How much of `raw` to keep within `limit` bytes: not part of a character
// or, in `escaped` text, of an escape (`\x01`, `\"`, `\\`).
std::size_t keptOf(std::string_view raw, std::size_t limit, bool escaped) {
    if (raw.size() <= limit) {
        return raw.size();
    }
    if (escaped) {
        std::size_t kept = 0;
        while (kept < limit) {
            const std::size_t next = kept + (raw[kept] != '\\' ? 1 : raw[kept + 1] == 'x' ? 4 : 2);
            if (next > limit) {
                break;
            }
            kept = next;
        }
        return kept;
    }
    std::size_t kept = limit;
    while (kept > 0 && (static_cast<unsigned char>(raw[kept]) & 0xC0) == 0x80) {
        --kept;
    }
    return kept;
}

// Appends `raw` escaped inside `open` and `close`, cut to `limit` bytes.
// The page is built by appending, without a string for each part: a page
// per machine keeps the folder within three times the summary's time.
void putCut(std::string& out, std::string_view raw, std::size_t limit, bool escaped,
            std::string_view open, std::string_view close) {
    const std::size_t kept = keptOf(raw, limit, escaped);
    out += open;
    appendHtmlText(out, raw.substr(0, kept));
    if (kept < raw.size()) {
        out += "\xE2\x80\xA6";
    }
    out += close;
    if (kept < raw.size()) {
        out += " <span class=\"note\">(";
        out += std::to_string(raw.size() - kept);
        out += " bytes more)</span>";
    }
}

void putText(std::string& out, std::string_view raw) {
    putCut(out, raw, kLineLimit, false, "", "");
}
void putCode(std::string& out, std::string_view raw) {
    putCut(out, raw, kNameLimit, false, "<code>", "</code>");
}
// A file's path, or a message, as code.
void putLongCode(std::string& out, std::string_view raw) {
    putCut(out, raw, kLineLimit, false, "<code>", "</code>");
}
// The same as strings, for the map's table, the alert and the pages of
// machines not run.
std::string text(std::string_view raw) {
    std::string out;
    putText(out, raw);
    return out;
}
std::string code(std::string_view raw) {
    std::string out;
    putCode(out, raw);
    return out;
}
std::string longCode(std::string_view raw) {
    std::string out;
    putLongCode(out, raw);
    return out;
}

// The head and the links back: to the summary, and to the first page of `list`.
// `up` is the way from the page to the folder's root.
void open(std::string& page, std::string_view file, std::size_t list, const std::string& title,
          std::string_view up) {
    openPage(page, "accel-props: " + shown(file), kColours, kStyle);
    page += "<p><a href=\"";
    page += up;
    page += kIndexFile;
    page += "\">The summary</a> \xC2\xB7 <a href=\"";
    page += up;
    page += listFile(list, 1) + "\">";
    appendHtmlText(page, title);
    page += "</a></p>\n";
}

void close(std::string& page) { page += "</main>\n</body>\n</html>\n"; }

// `items` shown by `show`, joined by `separator`, the first kRowLimit of them.
template <typename Items, typename Show>
void bounded(std::string& page, const Items& items, Show show) {
    std::size_t count = 0;
    for (const auto& item : items) {
        if (count == kRowLimit) {
            break;
        }
        page += count++ == 0 ? "" : ", ";
        show(item);
    }
    if (items.size() > count) {
        page += " <span class=\"note\">and " + std::to_string(items.size() - count) +
                " more, which the text and JSON formats list</span>";
    }
}

void stopAlert(std::string& page, const Outcome& outcome, const Explanations& run) {
    if (outcome.end == RunEnd::Completed) {
        return;
    }
    page += "<section class=\"alert\" role=\"alert\">\n<h2>";
    if (outcome.end == RunEnd::HostThrew) {
        page += "The host threw: the map is incomplete</h2>\n<p>In " + code(outcome.stage);
        if (const auto& thrown = run.thrown) {
            page += ", at call " + std::to_string(thrown->position) + ", " +
                    code(simhost::opName(thrown->op));
        }
        page += ", with the message: " + longCode(outcome.message) + "</p>\n";
    } else {
        const std::string line = endText(outcome, shown, verbatim);
        page += "The run stopped: the map is incomplete</h2>\n<p>" +
                text(line.substr(0, line.find('\n'))) + "</p>\n";
    }
    if (!run.notWritten.empty()) {
        page += "<p>Not written: ";
        bounded(page, run.notWritten, [&](const std::string& key) { page += code(key); });
        page += "</p>\n";
    }
    page += "</section>\n";
}

void propertyRow(std::string& page, const Outcome& outcome, const Explanations& run,
                 const KeyExplanation& key) {
    const Explanation& property = *key.property;
    const auto value = outcome.params.find(property.key);
    const bool held = value != outcome.params.end();
    const bool partly = property.reason == Reason::PartlyEnabled;
    const char* kind = "unwritten";
    if (property.written() && held) {
        kind = value->second == "YES" ? (partly ? "yes partly" : "yes") : "no";
    }
    page += "<tr class=\"";
    page += kind;
    page += "\"><th scope=\"row\">";
    page += property.key;
    page += "</th><td>";
    if (property.written() && held) {
        page += "<b>";
        putText(page, value->second);
        page += "</b>";
        page += partly ? " (partly enabled)" : "";
    } else {
        page += "<b>not written</b>";
        if (held) {
            page += "; the map still holds ";
            putCode(page, value->second);
            page += " from before the run";
        }
    }
    page += "</td><td>";
    putCut(page, reasonText(run, *key.accelerator, property), kLineLimit, true, "", "");
    page += "</td></tr>\n";
}

void properties(std::string& page, const Outcome& outcome, const Explanations& run) {
    page += "<h2>The eight properties</h2>\n<table>\n<thead><tr><th scope=\"col\">Key</th><th "
            "scope=\"col\">Value</th><th scope=\"col\">Why</th></tr></thead>\n<tbody>\n";
    for (const KeyExplanation& key : inMapOrder(run)) {
        propertyRow(page, outcome, run, key);
    }
    page += "</tbody>\n</table>\n";
}

// One side of an accelerator: what is filed under its name, and what its policy answered.
void sideFacts(std::string& page, const Explanations& run, const SideFacts& facts, Side s) {
    page += s == Side::Decoder ? " Decoder side: " : "; encoder side: ";
    if (facts.filed) {
        page += std::to_string(*facts.filed);
        page += " filed";
    } else {
        page += "not asked";
    }
    if (run.nullPolicy[index(s)]) {
        page += ", the policy null: they count as permitted unasked";
    } else if (!facts.judged.empty()) {
        page += ", the policy asked about ";
        bounded(page, facts.judged, [&](const Judged& j) {
            putCode(page, j.entry);
            page += j.refused ? " refused" : " permitted";
            if (j.times > 1) {
                page += " (listed ";
                page += std::to_string(j.times);
                page += " times)";
            }
        });
    }
}

void answers(std::string& page, const Explanations& run) {
    page += "<h2>The host&#39;s answers</h2>\n<p>";
    page += run.nullFactory ? "The codec factory is <strong>null</strong>. "
                            : "The host handed out a codec factory. ";
    for (const Side s : kSides) {
        page += "The ";
        page += sideName(s);
        page += " policy is ";
        page += run.nullPolicy[index(s)] ? "<strong>null</strong>. " : "handed out. ";
    }
    page += "</p>\n<p>Implementation names:";
    for (const Side s : kSides) {
        const ImplNames& names = run.implNames[index(s)];
        page += s == Side::Decoder ? " decoder side " : "; encoder side ";
        if (names.state == ImplNames::State::NotAsked) {
            page += "not asked";
        } else if (names.state == ImplNames::State::NoFactory) {
            page += "none (no factory)";
        } else if (names.names.empty()) {
            page += "none";
        } else {
            bounded(page, names.names, [&](std::string_view n) { putCode(page, n); });
        }
    }
    page += ".</p>\n<ul>\n";
    for (const AcceleratorExplanation& a : run.accelerators) {
        const AcceleratorFacts& facts = a.facts;
        page += "<li><code>";
        page += a.accelerator.prefix;
        page += "</code>: ";
        if (!facts.implName) {
            page += "the host was not asked for its implementation name.";
        } else {
            page += "implementation name ";
            putCode(page, *facts.implName);
            if (facts.listedOn) {
                page += ", listed on the ";
                page += sideName(*facts.listedOn);
                page += " side.";
            } else {
                page += ", on neither side&#39;s list.";
            }
            for (const Side s : kSides) {
                sideFacts(page, run, facts.side(s), s);
            }
            page += ".";
        }
        page += "</li>\n";
    }
    page += "</ul>\n";
}

void params(std::string& page, const Outcome& outcome) {
    page += "<h2>The map before the run (<code>params</code>)</h2>\n";
    if (outcome.prefilled.empty()) {
        page += "<p>Empty: the profile filled nothing in.</p>\n";
        return;
    }
    appendMapTable(page, outcome.prefilled, "", kRowLimit, code);
}

} // namespace

std::string machinePage(const RunInfo& run, const Outcome& outcome) {
    const MachineEnd ending = machineEndOf(outcome.end);
    std::string page;
    page.reserve(kPageRoom);
    open(page, run.profileName, MachineLists::endList(ending), endListTitle(ending),
         kUpFromMachine);
    page += "<h1>Accelerator properties</h1>\n<dl>\n<dt>Profile</dt><dd>";
    putLongCode(page, run.profileName);
    page += "</dd>\n<dt>Description</dt><dd>";
    if (run.description.empty()) {
        page += "(none)";
    } else {
        putText(page, run.description);
    }
    page += "</dd>\n<dt>Run by</dt><dd>accel-props ";
    putText(page, run.toolVersion);
    page += " with the filler " ZORVEL_FILLER_VERSION ", on the simulated host</dd>\n";
    if (outcome.faultArmed) {
        page += "<dt>Failure armed</dt><dd>at " + text(*outcome.faultArmed) + ": " +
                (outcome.faultFired ? "thrown" : "never reached") + "</dd>\n";
    }
    page += "</dl>\n";
    stopAlert(page, outcome, outcome.reading);
    properties(page, outcome, outcome.reading);
    answers(page, outcome.reading);
    params(page, outcome);
    close(page);
    return page;
}

std::string unranPage(std::string_view file, std::size_t list, std::string_view why) {
    const bool skipped = list == MachineLists::kSkippedList;
    const std::string title =
        skipped ? skippedListTitle() : endListTitle(static_cast<MachineEnd>(list - 1));
    std::string page;
    open(page, file, list, title, skipped ? kUpFromSkipped : kUpFromMachine);
    page +=
        std::string("<h1>") +
        (skipped                                                 ? "Skipped by the directory walk"
         : list == MachineLists::endList(MachineEnd::BadInput)   ? "Bad input: not run"
         : list == MachineLists::endList(MachineEnd::WorkerDied) ? "Lost with its worker"
                                                                 : "Not run: an internal error") +
        "</h1>\n<dl>\n<dt>" + (skipped ? "Entry" : "Profile") + "</dt><dd>" + longCode(file) +
        "</dd>\n<dt>Why</dt><dd>" + text(why) + "</dd>\n</dl>\n";
    close(page);
    return page;
}

} // namespace accelprops
