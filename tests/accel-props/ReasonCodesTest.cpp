// The reason codes: one per reason, and the same vocabulary in the docs'
// table and in the report's JSON Schema.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "explaining/ReasonCodes.h"

namespace {

using accelprops::kReasons;
using accelprops::reasonCode;
using accelprops::reasonOfCode;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> codes() {
    std::set<std::string> all;
    for (const accelprops::Reason reason : kReasons) {
        all.emplace(reasonCode(reason));
    }
    return all;
}

TEST(ReasonCodes, EachReasonHasItsOwnCodeThatNamesItBack) {
    EXPECT_EQ(codes().size(), kReasons.size());
    for (const accelprops::Reason reason : kReasons) {
        EXPECT_TRUE(
            std::regex_match(std::string(reasonCode(reason)), std::regex("[a-z]+(-[a-z]+)*")))
            << reasonCode(reason);
        EXPECT_EQ(reasonOfCode(reasonCode(reason)), reason);
    }
    EXPECT_EQ(reasonOfCode("decoders"), std::nullopt);
    // The last enumerator: kReasons lists every one.
    EXPECT_EQ(static_cast<std::size_t>(accelprops::Reason::Interrupted) + 1, kReasons.size());
}

TEST(ReasonCodes, TheDocsListTheVocabulary) {
    const std::string page = readFile(ZORVEL_SOURCE_DIR "/docs/host-profiles.md");
    const std::string::size_type at = page.find("\n| Code | Value | Rests on |\n|---|---|---|\n");
    ASSERT_NE(at, std::string::npos) << "docs/host-profiles.md has no table of the codes";
    std::istringstream rows(page.substr(at + 1));
    std::string row;
    std::getline(rows, row);
    std::getline(rows, row);
    std::set<std::string> listed;
    const std::regex code("^\\| `([a-z-]+)` \\|.*");
    while (std::getline(rows, row) && row.rfind('|', 0) == 0) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(row, match, code)) << row;
        listed.insert(match[1]);
    }
    EXPECT_EQ(listed, codes());
}

TEST(ReasonCodes, TheSchemaListsTheVocabulary) {
    const auto schema =
        nlohmann::json::parse(readFile(ZORVEL_SOURCE_DIR "/docs/accel-props-report.schema.json"));
    EXPECT_EQ(schema["definitions"]["code"]["enum"].get<std::set<std::string>>(), codes());
}

} // namespace
