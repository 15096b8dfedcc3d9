// The HTML report's escaping, and the page it makes of hostile and large
// profiles: text never markup, nothing fetched, bounded, the same bytes twice.
#include <sstream>
#include <string>
#include <string_view>

#include <gmock/gmock.h>

#include "reading/Profile.h"
#include "render/Report.h"
#include "render/html/HtmlText.h"
#include "running/Run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string escaped(std::string_view text) {
    std::string out;
    accelprops::appendHtmlText(out, text);
    return out;
}

std::string exact(std::string_view text) {
    std::string out;
    accelprops::appendHtmlExact(out, text);
    return out;
}

std::string esc(std::string_view inner) {
    return "<span class=\"esc\">" + std::string(inner) + "</span>";
}

TEST(HtmlTextTest, ShowsTextAsTextAndWhatHidesOrReordersAsEscapes) {
    using namespace std::string_literals;
    const struct {
        std::string text;
        std::string html;
    } cases[] = {
        {"plain mfx", "plain mfx"},
        {"<script>a&b</script>", "&lt;script&gt;a&amp;b&lt;/script&gt;"},
        {"\"q\" 'a'", "&quot;q&quot; &#39;a&#39;"},
        {"</details>", "&lt;/details&gt;"},
        // Controls, one span for a run of them.
        {"a\0b"s, "a" + esc("\\x00") + "b"},
        {"x\n\t\x7fy", "x" + esc("\\x0a\\x09\\x7f") + "y"},
        {"\xC2\x85", esc("\\u{0085}")}, // NEL, a C1 control
        // Bidirectional controls, zero-width and other invisible characters.
        {"\xE2\x80\xAE"
         "gpj.exe",
         esc("\\u{202E}") + "gpj.exe"},
        {"\xE2\x81\xA6"
         "a"
         "\xE2\x81\xA9",
         esc("\\u{2066}") + "a" + esc("\\u{2069}")},
        {"\xD8\x9C\xE2\x80\x8F\xE2\x80\x8B\xEF\xBB\xBF",
         esc("\\u{061C}\\u{200F}\\u{200B}\\u{FEFF}")},
        {"\xE2\x80\xA8", esc("\\u{2028}")},
        {"\xF3\xA0\x80\x81", esc("\\u{E0001}")}, // a tag character
        {"\xEE\x80\x80\xF4\x8F\xBF\xBF", esc("\\u{E000}\\u{10FFFF}")},
        {"\xEF\xBF\xBE", esc("\\u{FFFE}")},
        // Each byte of invalid UTF-8: stray, overlong, surrogate, beyond
        // U+10FFFF, cut short.
        {"a\xFF", "a" + esc("\\xff")},
        {"\xC0\xAF", esc("\\xc0\\xaf")},
        {"\xED\xA0\x80", esc("\\xed\\xa0\\x80")},
        {"\xF4\x90\x80\x80", esc("\\xf4\\x90\\x80\\x80")},
        {"\xE2\x80", esc("\\xe2\\x80")},
        {"\xE2\x80<", esc("\\xe2\\x80") + "&lt;"},
        // Ordinary text of every script stays as it is.
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xD7\xA2\xD7\x91 \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xD7\xA2\xD7\x91 \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escaped(c.text), c.html) << c.html;
    }
}

TEST(HtmlTextTest, ExactTextKeepsEveryCharacterThatHtmlCanHold) {
    using namespace std::string_literals;
    EXPECT_EQ(exact("a<b>&\"'\n"), "a&lt;b&gt;&amp;&quot;&#39;\n");
    // The parser would drop a CR and a raw control; references keep them.
    EXPECT_EQ(exact("\r\x01\t"), "&#13;&#1;&#9;");
    EXPECT_EQ(exact("caf\xC3\xA9"), "caf\xC3\xA9");
    // No form of these reaches the page: the replacement character stands in.
    EXPECT_EQ(exact("\0\xFF"s), "&#xFFFD;&#xFFFD;");
}

std::string page(std::string_view profileText, bool trace = true,
                 const std::string& name = "dir/test.json") {
    accelprops::Profile profile = accelprops::parseProfile(profileText, "test.json");
    const accelprops::RunInfo info{name, profile.description, "1.2.3"};
    const accelprops::ReportOptions options{accelprops::Format::Html, trace, false};
    const accelprops::Outcome outcome =
        accelprops::runFiller(std::move(profile), accelprops::detailFor(options));
    std::ostringstream out;
    accelprops::printReport(out, options, outcome, info);
    return std::move(out).str();
}

std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(HtmlReportTest, ProfileStringsNeverBecomeMarkupAndNothingIsFetched) {
    const std::string evil =
        R"(<script>x()</script></details><img src=\"http://192.0.2.1/a\"> \u202e)";
    const std::string text = page(R"({"description": ")" + evil + R"(",
        "implNames": {"IM_HW": ")" +
                                  evil + R"("},
        "codecFactory": {"decoderImplNames": [")" +
                                  evil + R"("], "decoders": {")" + evil +
                                  R"(": ["e"]}},
        "params": {")" + evil + R"(": ")" +
                                  evil + R"("},
        "failure": {"op": "IPolicyEx::IsImplDisabled", "message": ")" +
                                  evil + R"("}})");
    EXPECT_EQ(count(text, "<script"), 1U); // the page's own
    EXPECT_EQ(count(text, "<details"), 2U);
    EXPECT_EQ(count(text, "</details>"), 2U);
    for (const char* fetching : {"<img", "src=\"", "href=\"", "url(", "@import", "<link"}) {
        EXPECT_THAT(text, Not(HasSubstr(fetching))) << fetching;
    }
    EXPECT_THAT(text, HasSubstr("&lt;script&gt;x()&lt;/script&gt;"));
    EXPECT_THAT(text, Not(HasSubstr("\xE2\x80\xAE"))); // U+202E only as its escape
    EXPECT_THAT(text, HasSubstr("<span class=\"esc\">\\u{202E}</span>"));
    EXPECT_THAT(text, HasSubstr("class=\"alert\""));
    // The title holds no markup, not even the escapes' spans.
    EXPECT_THAT(page(R"({})", false, "\xE2\x80\xAE<b>.json"),
                HasSubstr("<title>accel-props: &quot;\\xe2\\x80\\xae&lt;b&gt;.json&quot;</title>"));
}

TEST(HtmlReportTest, SameBytesForTheSameRun) {
    const std::string profile = R"({"implNames": {"NVENC": "nvenc"},
        "codecFactory": {"encoderImplNames": ["nvenc"], "encoders": {"nvenc": ["a", "b"]}},
        "encoderPolicy": {"disabled": {"nvenc": ["b"]}}})";
    const std::string first = page(profile);
    EXPECT_EQ(first, page(profile));
    EXPECT_THAT(first, HasSubstr("partly enabled"));
    EXPECT_THAT(first, Not(HasSubstr("\r")));
}

TEST(HtmlReportTest, TraceBeyondThePageBoundSaysWhatItLeavesOut) {
    // Four accelerators sharing a 500-byte name with 5,000 entries: 20,000
    // policy questions, more trace than the page holds.
    std::string entries;
    for (int i = 0; i < 5000; ++i) {
        entries += (i == 0 ? "\"e" : ",\"e") + std::to_string(i) + "\"";
    }
    const std::string name(500, 'n');
    const std::string text = page(R"({"implNames": {"IM_HW": ")" + name + R"(", "NVENC": ")" +
                                  name + R"(", "NVDEC": ")" + name + R"(", "AMF": ")" + name +
                                  R"("}, "codecFactory": {"decoderImplNames": [")" + name +
                                  R"("], "decoders": {")" + name + R"(": [)" + entries + "]}}}");
    EXPECT_LE(text.size(), 10'000'000U);
    EXPECT_THAT(text, HasSubstr("calls and leaves out"));
    EXPECT_THAT(text, HasSubstr("<code>--trace</code> in the text or JSON format prints them all"));
    EXPECT_THAT(text, HasSubstr(" bytes more)"));
    // Without --trace, no trace at all.
    EXPECT_THAT(page(R"({"implNames": {"IM_HW": "mfx"}})", false), Not(HasSubstr("id=\"trace\"")));
}

// A cut keeps the trace line's first 400 bytes, or fewer so as not to split
// an escape, and says how many of the line's bytes it leaves out: together
// they are the whole line as the text format prints it.
TEST(HtmlReportTest, EachCutInTheTraceSaysHowManyBytesItLeavesOut) {
    const struct {
        const char* what;
        std::string name;  // in the profile's JSON
        std::string shown; // of the answer `"<name>"`, as the text format prints it
        std::size_t more;  // 0: not cut
    } cases[] = {
        {"plain", std::string(1000, 'n'), "\"" + std::string(399, 'n'), 602},
        {"exactly the limit", std::string(398, 'n'), "\"" + std::string(398, 'n') + "\"", 0},
        {"one byte beyond", std::string(399, 'n'), "\"" + std::string(399, 'n'), 1},
        {"an escape ending at the limit", std::string(395, 'n') + "\\u0001\\u0001",
         "\"" + std::string(395, 'n') + "\\x01", 5},
        {"an escape across the limit, 3 bytes in", std::string(396, 'n') + "\\u0001\\u0001",
         "\"" + std::string(396, 'n'), 9},
        {"an escape across the limit, 1 byte in", std::string(398, 'n') + "\\u0001",
         "\"" + std::string(398, 'n'), 5},
        {"an escaped quote across the limit", std::string(398, 'n') + "\\\"xx",
         "\"" + std::string(398, 'n'), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = page(R"({"implNames": {"IM_HW": ")" + c.name + R"("}})");
        const std::string row = "<code>AcceleratorTypeToImplName(1)</code></td><td><code>";
        const std::size_t at = text.find(row);
        ASSERT_NE(at, std::string::npos);
        const std::size_t from = at + row.size();
        const std::string cell = text.substr(from, text.find("</code>", from) - from);
        std::string expected = escaped(c.shown);
        if (c.more > 0) {
            expected += "\xE2\x80\xA6 (" + std::to_string(c.more) +
                        (c.more == 1 ? " byte more)" : " bytes more)");
        }
        EXPECT_EQ(cell, expected);
    }
}

} // namespace
