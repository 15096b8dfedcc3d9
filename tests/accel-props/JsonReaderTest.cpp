// The profile reader's in-memory parse against its streaming reader: the
// same document for every text, or the same error line; and the profiles
// of examples/ and of a summary are parsed in memory, not handed back. Its
// plain reading of a profile against its full reading: the same profile
// wherever the plain one reads it.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gmock/gmock.h>

#include "common/BadInput.h"
#include "reading/JsonReader.h"
#include "reading/Profile.h"

namespace {

using accelprops::JsonDocument;

// A document, or the one line of the error.
using Result = std::variant<JsonDocument, std::string>;

Result streamed(std::string_view text) {
    try {
        return accelprops::parseJson(accelprops::readerOf(text), "t.json");
    } catch (const accelprops::BadInput& error) {
        return std::string(error.what());
    }
}

Result fromMemory(std::string_view text) {
    try {
        return accelprops::parseJson(text, "t.json");
    } catch (const accelprops::BadInput& error) {
        return std::string(error.what());
    }
}

void expectSame(const Result& expected, const Result& got) {
    ASSERT_EQ(expected.index(), got.index())
        << (expected.index() == 1 ? "streaming refuses: " + std::get<1>(expected)
                                  : "in memory refuses: " + std::get<1>(got));
    if (expected.index() == 1) {
        EXPECT_EQ(std::get<1>(expected), std::get<1>(got));
    } else {
        EXPECT_TRUE(accelprops::sameDocument(std::get<0>(expected), std::get<0>(got)))
            << std::get<0>(expected).root().dump() << "\n"
            << std::get<0>(got).root().dump();
    }
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Texts where the two parsers could part: numbers at and past the 64-bit
// and double bounds, whole numbers written as fractions, signed zeros,
// escapes and lone surrogates, bytes that are not UTF-8, nesting at the
// bound, duplicate keys, arrays led by strings, NUL bytes, a byte-order
// mark, line ends, and defects at the end.
TEST(InMemoryReader, GivesTheStreamingReadersDocumentOrError) {
    const std::string cases[] = {
        R"({"a": 0, "b": -0, "c": [0, -0], "d": 1, "e": -1})",
        R"([18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
        R"([9223372036854775807, 9223372036854775808, 99999999999999999999999])",
        R"([1.0, 1e2, 1E+2, 0.1e1, 100e-2, -0.0, 0e0, 1.5e1, 1e19, 1e20])",
        R"([0.5, -2.25, 1e-400, 4.9e-324, 2.2250738585072014e-308, 1.7976931348623157e308])",
        R"([1.0000000000000000000001])",
        R"([9007199254740993.5])",
        R"([1e400])",
        R"({"x": -1e400})",
        R"([01])",
        R"([1.])",
        R"([-])",
        R"([.5])",
        R"(["\ud83d\ude00", "\uDBFF\uDFFF", "\u0000", "\/\"\\\b\f\n\r\t", "\u00e9"])",
        R"(["\ud800"])",
        R"(["\udc00"])",
        R"(["\ud800\u0041"])",
        R"(["\ud800\ud800"])",
        R"(["\u00zz"])",
        R"(["\x41"])",
        "[\"a\x01\"]",
        "[\"a\x7f\"]",
        "[\"\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80\"]",
        "[\"\xff\"]",
        "[\"\xc0\xaf\"]",
        "[\"\xed\xa0\x80\"]",
        "[\"\xf4\x90\x80\x80\"]",
        "[\"\xe2\x82\"]",
        "[\xff]",
        R"({"a": [[[[[[[1]]]]]]]})",
        R"({"a": [[[[[[[[1]]]]]]]]})",
        R"({"a": {"b": {"c": {"d": {"e": {"f": {"g": {}}}}}}}})",
        R"({"a": 1, "a": 2})",
        R"({"a": {"b": [], "c": 1, "b": []}})",
        R"({"a": 1, "\u0061": 2})",
        R"({"a": ["s", "t", 1, "u", [], {}], "b": [[], "s"], "c": ["s", ["t"]], "d": []})",
        R"({"a": ["s", {"k": 1, "k": 2}]})",
        std::string("{\"a\": 1}\0", 9),
        std::string("{\"a\": \"x\0y\"}", 12),
        std::string("{\"a\":\0 1}", 9),
        "\xef\xbb\xbf{\"a\": 1}",
        "\xef\xbb{\"a\": 1}",
        "{\"a\":\r\n1,\r\"b\":\n\n[1,\r\n 2,]}",
        "{\"a\": 1}\n\n  \r\n",
        "{\"a\": 1} x",
        "{\"a\": 1}{}",
        "",
        "   \n",
        "{\"a\": tru}",
        "{\"a\": [true, false, null]}",
        "/* c */ {}",
        R"({"a": "b",})",
        R"({"a")",
        R"({"a": "b)",
        std::string(40000, '['),
        "{\"p\":" + std::string(3000, ' ') + "\n\n x}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 200));
        expectSame(streamed(text), fromMemory(text));
        // The in-memory parse alone never gives another document.
        if (std::optional<JsonDocument> document = accelprops::parseJsonInMemory(text)) {
            expectSame(streamed(text), Result(std::move(*document)));
        }
    }
}

// A text beyond the bound is parsed as a stream, and read to the same end.
TEST(InMemoryReader, LeavesLongTextsToTheStreamingReader) {
    const std::string padding(accelprops::kInMemoryJsonBytes, ' ');
    for (const std::string& text : {"{\"a\": 1}" + padding, "{\"a\": 1" + padding + "x}"}) {
        EXPECT_FALSE(accelprops::parseJsonInMemory(text));
        expectSame(streamed(text), fromMemory(text));
    }
    const std::string atBound = "{\"a\": 1}" + padding.substr(8);
    EXPECT_TRUE(accelprops::parseJsonInMemory(atBound));
}

// The profiles a summary reads are parsed in memory: none of them is handed
// back to the streaming reader.
TEST(InMemoryReader, ParsesProfilesInMemory) {
    for (const char* name : {"examples/host-failure.json", "examples/null-policies.json",
                             "examples/prefilled-map.json", "examples/listed-not-enabled.json",
                             "tests/accel-props/inputs/generated-6k.json"}) {
        SCOPED_TRACE(name);
        const std::string text = fileText(std::string(ZORVEL_SOURCE_DIR "/") + name);
        ASSERT_FALSE(text.empty());
        std::optional<JsonDocument> document = accelprops::parseJsonInMemory(text);
        ASSERT_TRUE(document);
        expectSame(streamed(text), Result(std::move(*document)));
    }
}

// The plain reading gives what the full reading gives, or leaves the text
// to it: for texts at the edges of the common shape, where a plain reading
// that read on would take a defect for a profile, and for the examples and
// the test inputs.
TEST(PlainProfile, ReadsAsTheFullReadingOrLeavesTheText) {
    struct Case {
        std::string text;
        bool plain; // read by the plain reading, where the build has it
    };
    std::vector<Case> cases = {
        {"{}", true},
        {R"({"description": "d", "$schema": "s", "implNames": {"IM_HW": "mfx", "4": "nvdec"},
             "codecFactory": {"decoderImplNames": ["a", "b", "a"], "encoderImplNames": [],
                              "decoders": {"a": ["x", "y"], "": []}, "encoders": {}},
             "encoderPolicy": {"disabled": {"a": ["x", "x"], "b": []}}, "decoderPolicy": null,
             "params": {"K": "v", "": ""}})",
         true},
        {R"({"codecFactory": null, "encoderPolicy": {}, "decoderPolicy": {"disabled": {}}})", true},
        {R"({"description": "\u0000\u00e9\ud83d\ude00 \"\\"})", true},
        // Defects the plain reading must not read past, and what it leaves.
        {R"({"description": "a", "description": "b"})", false},
        {R"({"implNames": {"IM_HW": "a", "1": "b"}})", false},
        {R"({"implNames": {"IM_HW": "a", "IM_HW": "a"}})", false},
        {R"({"implNames": {"GPU": "a"}})", false},
        {R"({"implNames": {"01": "a"}})", false},
        {R"({"implNames": {"AMF": 3}})", false},
        {R"({"codecFactory": {"decoders": {"a": ["x"], "a": ["y"]}}})", false},
        {R"({"codecFactory": {"decoders": {"a": ["x", 1]}}})", false},
        {R"({"codecFactory": {"decoderImplNames": "a"}})", false},
        {R"({"codecFactory": {"decoderImplNames": [], "decoderImplNames": []}})", false},
        {R"({"codecFactory": {"other": []}})", false},
        {R"({"codecFactory": []})", false},
        {R"({"encoderPolicy": {"disabled": {"a": ["x"], "a": ["y"]}}})", false},
        {R"({"encoderPolicy": {"disabled": {"a": ["x"]}, "disabled": {}}})", false},
        {R"({"encoderPolicy": {"refused": {}}})", false},
        {R"({"encoderPolicy": {"disabled": {"a": [null]}}})", false},
        {R"({"params": {"K": "v", "K": "w"}})", false},
        {R"({"params": {"K": 1}})", false},
        {R"({"failure": {"op": "AcceleratorTypeToImplName", "message": "m"}})", false},
        {R"({"failure": {"call": 3, "message": "m"}})", false},
        {R"({"other": "x"})", false},
        {R"({"description": "a"} x)", false},
        {std::string("{\"description\": \"a\"}\0", 21), false},
        {"[]", false},
        {R"("profile")", false},
        {"\xef\xbb\xbf{\"description\": \"a\"}", false}, // simdjson reads no BOM
    };
    // The examples and inputs: those of the common shape, without a failure
    // or a NUL byte, are read.
    for (const std::filesystem::path dir :
         {ZORVEL_SOURCE_DIR "/examples", ZORVEL_SOURCE_DIR "/tests/accel-props/inputs"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() == ".json") {
                std::string text = fileText(entry.path().string());
                const bool plain = text.find("\"failure\"") == std::string::npos &&
                                   text.find('\0') == std::string::npos;
                cases.push_back({std::move(text), plain});
            }
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 200));
        std::optional<accelprops::Profile> read = accelprops::parsePlainProfile(c.text);
#ifdef ZORVEL_HAVE_SIMDJSON
        EXPECT_EQ(read.has_value(), c.plain);
#else
        EXPECT_FALSE(read);
#endif
        if (!read) {
            continue;
        }
        try {
            EXPECT_TRUE(
                accelprops::sameProfile(*read, accelprops::parseFullProfile(c.text, "t.json")));
        } catch (const accelprops::BadInput& error) {
            ADD_FAILURE() << "the plain reading reads what the full reading refuses: "
                          << error.what();
        }
    }
}

} // namespace
