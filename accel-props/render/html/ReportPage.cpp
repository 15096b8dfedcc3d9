// Renders one run as an HTML page: inline style and script only, every
// string from the profile or the host escaped by HtmlText.h, and sections
// that can grow with the profile cut to a bound that they say.
#include "render/html/ReportPage.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/Accelerators.h"
#include "common/DisplayText.h"
#include "explaining/Explanation.h"
#include "explaining/ExplanationText.h"
#include "render/html/HtmlPage.h"
#include "render/html/HtmlText.h"
#include "render/html/MapTable.h"
#include "render/text/EndText.h"

namespace accelprops {
namespace {

// The page's size bound: a trace fills what the other sections leave of it
// (docs/host-profiles.md says what a page of a large profile holds).
constexpr std::size_t kPageBudget = 9'000'000;
// A trace line longer than this is cut: a long name passed to call after
// call would fill the budget with a few calls.
constexpr std::size_t kCallTextLimit = 400;
// Rows of the map before the run, and entries of one list, shown at most.
constexpr std::size_t kRowLimit = 1000;

// The page's colours, light and dark, and the rest of its style, around
// the style that every page shares (HtmlPage.h).
constexpr const char* kColours =
    R"(:root{color-scheme:light dark;--bg:#fff;--fg:#1a1a1a;--muted:#555;--line:#bbb;--head:#f3f3f3;--yes:#e2f3e5;--yes-fg:#0f4d1c;--no:#f6e9e9;--no-fg:#6d1b1b;--part:#fff1cc;--part-fg:#5c3d00;--gone:#eee;--alert:#fdeaea;--alert-line:#b71c1c;--esc:#ffe08a;--esc-fg:#3d2c00;--focus:#0b57d0}
@media (prefers-color-scheme:dark){:root{--bg:#151515;--fg:#ececec;--muted:#b5b5b5;--line:#555;--head:#222;--yes:#173d20;--yes-fg:#c4f2cd;--no:#3f1d1d;--no-fg:#ffd2d2;--part:#3d2f0a;--part-fg:#ffe3a3;--gone:#2a2a2a;--alert:#3a1515;--alert-line:#ff7a7a;--esc:#5c4700;--esc-fg:#fff0c2;--focus:#8ab4f8}})";
constexpr const char* kStyle =
    R"(p,dd,td,th,li,summary,pre,code{overflow-wrap:anywhere}
code,pre{font-family:ui-monospace,monospace;font-size:.875rem}
pre{white-space:pre-wrap;margin:.25rem 0;padding:.5rem;background:var(--head);border:1px solid var(--line)}
dl.run{display:grid;grid-template-columns:max-content minmax(0,1fr);gap:.25rem 1rem;margin:0}
dl.run dt{font-weight:600}
dl.run dd{margin:0;min-width:0}
table{border-collapse:collapse;width:100%;table-layout:fixed}
th,td{border:1px solid var(--line);padding:.5rem;text-align:left;vertical-align:top}
thead th{background:var(--head)}
.grid thead th:first-child{width:8rem}
.word{display:inline-block;font-weight:700;padding:0 .4rem;border:2px solid currentColor;border-radius:.25rem}
.yes .word::before{content:"\2713\00a0"/""}
.no .word::before{content:"\2717\00a0"/""}
.unwritten .word::before{content:"\2013\00a0"/""}
.yes{background:var(--yes);color:var(--yes-fg)}
.no{background:var(--no);color:var(--no-fg)}
.partly{background:var(--part);color:var(--part-fg)}
.unwritten{background:var(--gone);color:var(--fg);border-style:dashed}
.tag{display:inline-block;margin-left:.5rem;padding:0 .4rem;border:1px dashed currentColor;border-radius:.25rem;font-weight:600}
.reason{margin:.4rem 0 0}
.held{display:block;margin-top:.25rem}
.alert{border:2px solid var(--alert-line);border-left-width:.5rem;background:var(--alert);padding:.5rem 1rem;margin:1rem 0}
.alert h2{margin:.25rem 0}
.esc{background:var(--esc);color:var(--esc-fg);border:1px dotted currentColor;border-radius:2px;font-family:ui-monospace,monospace}
.note{color:var(--muted)}
.answers{border-top:1px solid var(--line);margin-top:1rem}
.answers h3{font-size:1.05rem;margin:.75rem 0 .25rem}
.sides{display:grid;grid-template-columns:repeat(auto-fit,minmax(18rem,1fr));gap:1rem}
.side h4{margin:.25rem 0}.side dl{margin:0}.side dt{font-weight:600}.side dd{margin:0 0 .4rem 1rem}
.verdict{font-weight:700;border:1px solid currentColor;border-radius:.2rem;padding:0 .25rem}
.refused{border-style:dashed}
ul.entries{margin:0;padding-left:1.25rem}
details{margin:.5rem 0}
summary{cursor:pointer;font-weight:600}
button{font:inherit;padding:.35rem .9rem;border:2px solid var(--fg);border-radius:.3rem;background:var(--bg);color:var(--fg);cursor:pointer}
:focus-visible{outline:3px solid var(--focus);outline-offset:2px}
.actions{margin:1rem 0}
.trace td:first-child,.trace th:first-child{width:4.5rem;text-align:right}
@media (max-width:40rem){main{padding:.5rem}dl.run{grid-template-columns:minmax(0,1fr)}dl.run dd{margin-bottom:.5rem}
.grid thead{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%)}
.grid tr,.grid th,.grid td{display:block;width:auto}.grid th[scope=row]{background:var(--head)}
.grid td::before{content:attr(data-level)/"";display:block;font-size:.8rem;font-weight:600;color:var(--fg)}
.grid tr{margin-bottom:.75rem}.trace td:first-child,.trace th:first-child{width:3rem}}
@media print{:root{--bg:#fff;--fg:#000;--muted:#333;--head:#fff;--yes:#fff;--yes-fg:#000;--no:#fff;--no-fg:#000;--part:#fff;--part-fg:#000;--gone:#fff;--alert:#fff;--esc:#fff;--esc-fg:#000}
body{font-size:11pt}main{max-width:none;padding:0}.actions{display:none}tr,pre,.alert{break-inside:avoid}h2{break-after:avoid}})";

// The page's one script: the copy button. The Content-Security-Policy below
// lets this script alone run, by the base64 SHA-256 of its text (from the
// newline after <script> to </script>); scripts/test-browser fails when the
// two disagree.
constexpr const char* kScript = R"(
document.getElementById("copy").addEventListener("click", function () {
  var text = document.getElementById("report-text").textContent;
  var status = document.getElementById("copy-status");
  var refused = function () {
    status.textContent = "Not copied: the browser refused. The text is under \u201cThe report as text\u201d below.";
    document.getElementById("as-text").open = true;
  };
  try {
    navigator.clipboard.writeText(text).then(function () {
      status.textContent = "Copied: the text that --explain prints.";
    }, refused);
  } catch (e) {
    refused();
  }
});
)";
constexpr const char* kScriptHash = "sha256-CeWFbo5BS33i42N7w2HLgbRX6YxprSQB8JmEPtDRv7I=";

std::string text(std::string_view raw) {
    std::string out;
    appendHtmlText(out, raw);
    return out;
}

std::string code(std::string_view raw) { return "<code>" + text(raw) + "</code>"; }

void head(std::string& page, const RunInfo& run) {
    // A title holds no markup: the name with its unusual bytes escaped in ASCII.
    openPage(page, "accel-props: " + shown(run.profileName), kColours, kStyle, kScriptHash);
}

void whatWasRun(std::string& page, const RunInfo& run, bool trace, const Outcome& outcome) {
    page += "<h1>Accelerator properties</h1>\n<dl class=\"run\">\n";
    page += "<dt>Profile</dt><dd>" + code(run.profileName) + "</dd>\n";
    page += "<dt>Description</dt><dd>";
    page += run.description.empty() ? "<span class=\"note\">(none)</span>" : text(run.description);
    page += "</dd>\n<dt>Run by</dt><dd>accel-props " + text(run.toolVersion) +
            " with the accelerators properties filler " ZORVEL_FILLER_VERSION
            ", on the simulated host</dd>\n";
    page += std::string("<dt>Options</dt><dd><code>--format html") + (trace ? " --trace" : "") +
            "</code></dd>\n";
    if (outcome.faultArmed) {
        page += "<dt>Failure armed</dt><dd>at " + text(*outcome.faultArmed) + ": " +
                (outcome.faultFired ? "thrown" : "never reached") + "</dd>\n";
    }
    page += "</dl>\n<p class=\"actions\"><button type=\"button\" id=\"copy\">Copy as "
            "text</button> <span id=\"copy-status\" role=\"status\"></span></p>\n";
}

void joinedKeys(std::string& page, const std::vector<std::string>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        page += i == 0 ? "" : ", ";
        page += code(keys[i]);
    }
}

// Why the run stopped, above the grid, when it did.
void stopAlert(std::string& page, const Outcome& outcome, const Explanations& run) {
    if (outcome.end == RunEnd::Completed) {
        return;
    }
    page += "<section class=\"alert\" role=\"alert\" aria-labelledby=\"stop-h\">\n";
    if (outcome.end == RunEnd::HostThrew) {
        page += "<h2 id=\"stop-h\">The host threw: the map is incomplete</h2>\n<p>In " +
                code(outcome.stage);
        if (const auto& thrown = run.thrown) {
            page += ", at call " + std::to_string(thrown->position) + ", " +
                    code(simhost::opName(thrown->op));
        }
        page +=
            ", with the message:</p>\n<pre class=\"message\">" + text(outcome.message) + "</pre>\n";
    } else {
        // As the text report's first line says it.
        const std::string line = endText(outcome, shown, verbatim);
        page += "<h2 id=\"stop-h\">The run stopped: the map is incomplete</h2>\n<p>" +
                text(line.substr(0, line.find('\n'))) + "</p>\n";
    }
    if (!run.notWritten.empty()) {
        page += "<p>Not written: ";
        joinedKeys(page, run.notWritten);
        page += "</p>\n";
    }
    page += "</section>\n";
}

void cell(std::string& page, const Outcome& outcome, const Explanations& run,
          const AcceleratorExplanation& accelerator, const Explanation& property) {
    const auto value = outcome.params.find(property.key);
    const bool partly = property.reason == Reason::PartlyEnabled;
    std::string kind = "unwritten";
    if (property.written() && value != outcome.params.end()) {
        kind = value->second == "YES" ? (partly ? "yes partly" : "yes") : "no";
    }
    page += "<td class=\"cell " + kind + "\" data-key=\"" + property.key + "\" data-level=\"" +
            (property.property == Property::Available ? "Available" : "Enabled") + "\">";
    if (property.written() && value != outcome.params.end()) {
        page +=
            "<span class=\"word\"><span class=\"value\">" + text(value->second) + "</span></span>";
        if (partly) {
            page += "<span class=\"tag\">partly enabled</span>";
        }
    } else {
        page += "<span class=\"word\">not written</span>";
        if (value != outcome.params.end()) {
            page += "<span class=\"held\">the map still holds <span class=\"value\">" +
                    text(value->second) + "</span> from before the run</span>";
        }
    }
    page += "<p class=\"reason\">" + text(reasonText(run, accelerator, property)) + "</p></td>";
}

void grid(std::string& page, const Outcome& outcome, const Explanations& run) {
    page +=
        "<section aria-labelledby=\"props-h\">\n<h2 id=\"props-h\">The eight properties</h2>\n"
        "<table class=\"grid\">\n<thead><tr><th scope=\"col\">Accelerator</th>"
        "<th scope=\"col\">Available</th><th scope=\"col\">Enabled</th></tr></thead>\n<tbody>\n";
    for (const AcceleratorExplanation& a : run.accelerators) {
        page += "<tr><th scope=\"row\"><code>" + std::string(a.accelerator.prefix) + "</code></th>";
        cell(page, outcome, run, a, a.available);
        cell(page, outcome, run, a, a.enabled);
        page += "</tr>\n";
    }
    page += "</tbody>\n</table>\n</section>\n";
}

// `items` as codes joined by commas, the first kRowLimit of them.
template <typename Items, typename Show>
void bounded(std::string& page, const Items& items, Show show, const char* tag) {
    std::size_t shown = 0;
    page += std::string("<") + tag + (tag[0] == 'u' ? " class=\"entries\">" : ">");
    for (const auto& item : items) {
        if (shown == kRowLimit) {
            break;
        }
        page += tag[0] == 'u' ? "<li>" : (shown == 0 ? "" : ", ");
        show(item);
        page += tag[0] == 'u' ? "</li>" : "";
        ++shown;
    }
    page += std::string("</") + tag + ">";
    if (items.size() > shown) {
        page += " <span class=\"note\">and " + std::to_string(items.size() - shown) +
                " more, which the text and JSON formats list</span>";
    }
}

void side(std::string& page, const Explanations& run, const SideFacts& facts, Side s) {
    const std::string name = sideName(s);
    page += "<div class=\"side\"><h4>The " + name + " side</h4>\n<dl>\n";
    page += "<dt>Entries filed under the name</dt><dd>";
    page += facts.filed ? std::to_string(*facts.filed) : std::string("not asked");
    page += "</dd>\n<dt>Asked of the " + name + " policy</dt><dd>";
    if (run.nullPolicy[index(s)]) {
        page += "nothing: the " + name +
                " policy is null, and its entries count as permitted without being asked";
    } else if (facts.judged.empty()) {
        page += "nothing";
    } else {
        bounded(
            page, facts.judged,
            [&](const Judged& j) {
                page += code(j.entry) +
                        (j.refused ? " <span class=\"verdict refused\">refused</span> by the " +
                                         name + " policy"
                                   : std::string(" <span class=\"verdict\">permitted</span>"));
                if (j.times > 1) {
                    page += " (listed " + std::to_string(j.times) + " times)";
                }
            },
            "ul");
    }
    page += "</dd>\n</dl></div>\n";
}

// What the host answered that the reasons rest on.
void answers(std::string& page, const Explanations& run) {
    page += "<section aria-labelledby=\"answers-h\">\n<h2 id=\"answers-h\">The host&#39;s "
            "answers</h2>\n<p>";
    page += run.nullFactory ? "The codec factory is <strong>null</strong> (GetCodecFactory "
                              "returned null). "
                            : "The host handed out a codec factory. ";
    for (const Side s : kSides) {
        page += std::string("The ") + sideName(s) + " policy is " +
                (run.nullPolicy[index(s)] ? "<strong>null</strong>. " : "handed out. ");
    }
    page += "</p>\n<dl class=\"run\">\n";
    for (const Side s : kSides) {
        const ImplNames& names = run.implNames[index(s)];
        page += std::string("<dt>Implementation names, ") + sideName(s) + " side</dt><dd>";
        switch (names.state) {
        case ImplNames::State::NotAsked:
            page += "not asked";
            break;
        case ImplNames::State::NoFactory:
            page += "none: the codec factory is null";
            break;
        case ImplNames::State::Answered:
            if (names.names.empty()) {
                page += "none";
            } else {
                bounded(
                    page, names.names, [&](std::string_view n) { page += code(n); }, "span");
            }
            break;
        }
        page += "</dd>\n";
    }
    page += "</dl>\n";
    for (const AcceleratorExplanation& a : run.accelerators) {
        const AcceleratorFacts& facts = a.facts;
        page += "<div class=\"answers\"><h3><code>" + std::string(a.accelerator.prefix) +
                "</code>: implementation name " +
                (facts.implName ? code(*facts.implName) : std::string("not asked")) + "</h3>\n<p>";
        if (!facts.implName) {
            page += "The host was not asked about it.";
        } else if (facts.listedOn) {
            page += std::string("Listed on the ") + sideName(*facts.listedOn) + " side.";
        } else {
            page += "On neither side&#39;s list of implementation names.";
        }
        page += "</p>\n<div class=\"sides\">\n";
        for (const Side s : kSides) {
            side(page, run, facts.side(s), s);
        }
        page += "</div></div>\n";
    }
    page += "</section>\n";
}

void params(std::string& page, const Outcome& outcome) {
    page += "<section aria-labelledby=\"params-h\">\n<h2 id=\"params-h\">The map before the run "
            "(<code>params</code>)</h2>\n";
    if (outcome.prefilled.empty()) {
        page += "<p>The profile filled nothing in: the map was empty.</p>\n</section>\n";
        return;
    }
    appendMapTable(page, outcome.prefilled, " class=\"params\"", kRowLimit, code);
    page += "</section>\n";
}

// How many bytes of a trace line longer than `limit` to keep: at most
// `limit`, and none of an escape (`\x01`, `\"`, `\\`) that would be cut in two.
std::size_t cutAt(std::string_view line, std::size_t limit) {
    std::size_t kept = 0;
    while (kept < limit) {
        const std::size_t next = kept + (line[kept] != '\\' ? 1 : line[kept + 1] == 'x' ? 4 : 2);
        if (next > limit) {
            break;
        }
        kept = next;
    }
    return kept;
}

// The host calls, while they fit in `budget` bytes, and the references.
void traceSection(std::string& page, const Outcome& outcome, const Explanations& run,
                  std::size_t budget) {
    const simhost::Journal& calls = outcome.calls;
    std::string rows;
    std::size_t shown = 0;
    for (const simhost::Journal::Record& call : calls) {
        if (rows.size() >= budget) {
            break;
        }
        std::string line = calls.text(call);
        std::string answer = calls.answerText(call);
        answer.erase(0, std::min(answer.size(), line.size() + 4)); // "call -> answer"
        rows += "<tr><td>" + (call.position != 0 ? std::to_string(call.position) : std::string()) +
                "</td><td>";
        for (std::string* part : {&line, &answer}) {
            if (part->size() > kCallTextLimit) {
                const std::size_t kept = cutAt(*part, kCallTextLimit);
                const std::size_t more = part->size() - kept;
                part->resize(kept);
                *part += "\xE2\x80\xA6 (" + std::to_string(more) +
                         (more == 1 ? " byte more)" : " bytes more)");
            }
        }
        rows += code(line) + "</td><td>" + (answer.empty() ? "" : code(answer)) + "</td></tr>\n";
        ++shown;
    }
    page += "<section aria-labelledby=\"trace-h\">\n<h2 id=\"trace-h\">Trace</h2>\n<details "
            "id=\"trace\">\n<summary>The " +
            std::to_string(calls.size()) +
            " host calls, their answers and the references</summary>\n";
    if (shown < calls.size()) {
        page += "<p class=\"note\">The page shows the first " + std::to_string(shown) +
                " calls and leaves out " + std::to_string(calls.size() - shown) +
                ": <code>--trace</code> in the text or JSON format prints them all.</p>\n";
    }
    page += "<table class=\"trace\">\n<thead><tr><th scope=\"col\">Position</th><th "
            "scope=\"col\">Call</th><th scope=\"col\">Answer</th></tr></thead>\n<tbody>\n";
    page += rows;
    page += "</tbody>\n</table>\n<table class=\"references\">\n<caption>References before the "
            "filler is created and after it is destroyed</caption>\n<thead><tr><th "
            "scope=\"col\">Object</th><th scope=\"col\">Before</th><th "
            "scope=\"col\">After</th></tr></thead>\n<tbody>\n";
    for (const References& r : outcome.references) {
        page += "<tr><td>" + code(simhost::objectName(r.object)) + "</td>";
        if (run.handedOutNull(r.object)) {
            page += "<td colspan=\"2\">null (handed out as a null handle)</td></tr>\n";
            continue;
        }
        page += "<td>" + std::to_string(r.before) + "</td><td>" + std::to_string(r.after) +
                (r.after == r.before ? "" : " (not given back)") + "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n</details>\n</section>\n";
}

void asText(std::string& page, std::string_view textForm) {
    page += "<section aria-labelledby=\"text-h\">\n<h2 id=\"text-h\">The report as text</h2>\n"
            "<details id=\"as-text\">\n<summary>What <code>accel-props --explain</code> prints, "
            "which <q>Copy as text</q> copies</summary>\n<pre id=\"report-text\">\n";
    appendHtmlExact(page, textForm);
    page += "</pre>\n</details>\n</section>\n";
}

} // namespace

void printReportPage(std::ostream& out, const RunInfo& run, const Outcome& outcome, bool trace,
                     std::string_view textForm) {
    const Explanations& explanations = outcome.reading;
    std::string page;
    head(page, run);
    whatWasRun(page, run, trace, outcome);
    stopAlert(page, outcome, explanations);
    grid(page, outcome, explanations);
    answers(page, explanations);
    params(page, outcome);
    std::string rest;
    asText(rest, textForm);
    rest += "</main>\n<script>";
    rest += kScript;
    rest += "</script>\n</body>\n</html>\n";
    if (trace) {
        const std::size_t used = page.size() + rest.size();
        traceSection(page, outcome, explanations, used < kPageBudget ? kPageBudget - used : 0);
    }
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
}

} // namespace accelprops
