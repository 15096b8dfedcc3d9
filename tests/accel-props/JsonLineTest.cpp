// The summary's JSON Lines, written directly, against the bytes that
// jsonText(-1) dumps of the tree the lines were once built as: strings of
// every kind of byte, and whole lines of runs that end every way.
#include <cstddef>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "common/Accelerators.h"
#include "explaining/ReasonCodes.h"
#include "many/Machine.h"
#include "reading/Profile.h"
#include "render/json/FactsJson.h"
#include "render/json/JsonText.h"
#include "render/json/MachineLine.h"
#include "running/Run.h"

namespace {

using nlohmann::ordered_json;

std::string written(const std::string& text) { return accelprops::JsonLine().string(text).take(); }
std::string dumped(const std::string& text) { return accelprops::jsonText(ordered_json(text), -1); }

// Every string of one and two bytes, and of three and four over the bytes
// where UTF-8 and the escapes change their rules; then long and mixed ones.
TEST(JsonLine, EscapesStringsAsTheDumpDoes) {
    for (int a = 0; a < 256; ++a) {
        for (int b = -1; b < 256; ++b) {
            std::string text(1, static_cast<char>(a));
            if (b >= 0) {
                text += static_cast<char>(b);
            }
            ASSERT_EQ(written(text), dumped(text)) << a << " " << b;
        }
    }
    const unsigned char edges[] = {0x00, 0x08, 0x1f, 0x20, 0x22, 0x2f, 0x5c, 0x7f, 0x80, 0x8f,
                                   0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1,
                                   0xec, 0xed, 0xee, 0xef, 0xf0, 0xf1, 0xf3, 0xf4, 0xf5, 0xff};
    for (const unsigned char a : edges) {
        for (const unsigned char b : edges) {
            for (const unsigned char c : edges) {
                for (const int d : {-1, 0x41, 0x80, 0xbf, 0xc3, 0xf0}) {
                    std::string text = {static_cast<char>(a), static_cast<char>(b),
                                        static_cast<char>(c)};
                    if (d >= 0) {
                        text += static_cast<char>(d);
                    }
                    ASSERT_EQ(written(text), dumped(text));
                }
            }
        }
    }
    for (const std::string& text :
         {std::string(), std::string(100000, 'e'), std::string(3000, '"') + std::string(3000, '\\'),
          std::string("q\"uo\\te/ \x01\x1f\x7f \xe2\x80\xa8\xe2\x80\xa9 \t\n\r\b\f \xc3\xa9") +
              std::string(1, '\0') + "\xf0\x9f\x98\x80 \xff\xfe \xed\xa0\x80 \xe2\x82",
          std::string("\xf4\x8f\xbf\xbf\xf4\x90\x80\x80\xc2"),
          std::string(1000, '\xe2') + std::string(1000, '\x80')}) {
        EXPECT_EQ(written(text), dumped(text));
    }
}

// A line of exactly its limit is written; one byte more throws, whether
// the byte is the text's, an escape's or one of the structure's.
TEST(JsonLine, HoldsALineToItsLimit) {
    const auto line = [](std::size_t limit, const std::string& text, bool array) {
        accelprops::JsonLine json(limit);
        array ? json.openArray().string(text).closeArray() : json.string(text);
        return json.take();
    };
    struct Case {
        std::string text;
        bool array;
        std::size_t size; // of the line written
    };
    for (const Case& c : {Case{std::string(40000, 'e'), false, 40002},
                          Case{std::string(7000, '\x01'), false, 42002}, Case{"\xff\"", true, 9},
                          Case{std::string(20000, 'e') + "\n", true, 20006}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(line(c.size, c.text, c.array).size(), c.size);
        EXPECT_THROW(line(c.size - 1, c.text, c.array), accelprops::JsonLineTooLong);
    }
    EXPECT_THROW(line(100, std::string(200, 'e'), false), accelprops::JsonLineTooLong);
}

// A machine's line as the tree made it: the members of every line, then
// the map, each key's code and facts.
std::string treeLine(const std::string& path, const accelprops::Machine& machine,
                     const accelprops::Outcome& outcome) {
    const bool completed = machine.ending == accelprops::MachineEnd::Completed;
    ordered_json line = {
        {"file", path},
        {"end", accelprops::endCode(machine.ending)},
        {"stage", completed ? ordered_json(nullptr) : ordered_json(outcome.stage)},
        {"message", completed ? ordered_json(nullptr) : ordered_json(machine.message)},
        {"map", outcome.params},
        {"codes", ordered_json::object()},
        {"facts", ordered_json::object()},
    };
    for (std::size_t k = 0; k < accelprops::kKeys; ++k) {
        line["codes"][accelprops::keysInMapOrder()[k]] = accelprops::reasonCode(machine.reasons[k]);
    }
    for (const accelprops::KeyExplanation& key : accelprops::inMapOrder(outcome.reading)) {
        line["facts"][key.property->key] =
            accelprops::factsJson(outcome.reading, *key.accelerator, *key.property);
    }
    return accelprops::jsonText(line, -1);
}

// Runs that complete, throw at construction, in appendParams and never
// reach their failure; names of control bytes, quotes, backslashes, U+2028,
// a NUL and long ones; entries refused and shared; a prefilled map; a null
// factory and null policies; a path of bytes that are not UTF-8.
TEST(JsonLine, WritesTheLineTheTreeDumps) {
    const std::string hostile =
        R"("q\"uo\\te\/ \u0001\u001f\u007f \u2028\u2029 \t\n\r\b\f \u00e9\ud83d\ude00 \u0000end")";
    const std::string longName = "\"" + std::string(5000, 'L') + "\"";
    const std::vector<std::string> profiles = {
        "{}",
        R"({"implNames": {"IM_HW": )" + hostile + R"(, "NVENC": "nv\u2028enc", "AMF": "\u0000",
            "NVDEC": )" +
            longName + R"(},
          "codecFactory": {"decoderImplNames": [)" +
            hostile + ", " + longName + R"(],
            "encoderImplNames": ["nv\u2028enc"],
            "decoders": {)" +
            hostile + R"(: ["h264", "x\"y", "\\", "h264"], )" + longName +
            R"(: ["a", "b"]},
            "encoders": {"nv\u2028enc": ["\u0001", "hevc"]}},
          "decoderPolicy": {"disabled": {)" +
            hostile + R"(: ["x\"y"], )" + longName + R"(: ["a"]}},
          "encoderPolicy": {"disabled": {"nv\u2028enc": ["hevc"]}},
          "params": {"K\"1": "v\\", "\u2028": "\u0000", "NVENC_ENABLED": "maybe"}})",
        R"({"implNames": {"IM_HW": "mfx", "NVENC": "mfx", "NVDEC": "mfx", "AMF": "mfx"},
          "codecFactory": {"decoderImplNames": ["mfx"], "decoders": {"mfx": ["a", "b", "a"]}},
          "decoderPolicy": {"disabled": {"mfx": ["b"]}}})",
        R"({"codecFactory": null, "encoderPolicy": null, "decoderPolicy": null})",
        R"({"implNames": {"NVENC": "nvenc"}, "codecFactory": {"encoders": {"nvenc": ["h264"]}},
          "encoderPolicy": null})",
        R"({"failure": {"op": "IDataFiller", "message": "m\u0000 \u2028"}})",
        R"({"implNames": {"NVENC": "nvenc"}, "codecFactory": {"encoders": {"nvenc": ["h264"]}},
          "failure": {"op": "IsImplDisabled", "message": "policy \"locked\""}})",
        R"({"implNames": {"NVENC": "nvenc"}, "failure": {"call": 4, "message": "m"}})",
        R"({"failure": {"call": 9000, "message": "never"}})",
    };
    const std::string path = "dir/\xff\xfe bad \"name\"\\\x01\xe2\x80\xa8.json";
    for (const std::string& text : profiles) {
        SCOPED_TRACE(text.substr(0, 300));
        const accelprops::Outcome outcome = accelprops::runFiller(
            accelprops::parseProfile(text, "t.json"), accelprops::Detail::Entries);
        const accelprops::Machine machine = accelprops::machineOf(outcome);
        EXPECT_EQ(accelprops::machineLine(path, machine, outcome),
                  treeLine(path, machine, outcome));
    }
}

TEST(JsonLine, WritesTheLinesOfRunsThatDidNotRun) {
    accelprops::Machine machine;
    machine.ending = accelprops::MachineEnd::BadInput;
    machine.message = "t.json:1:2: malformed \"JSON\" \xff";
    const std::string path = "a\\b\xc3.json";
    const ordered_json tree = {
        {"file", path},   {"end", "bad-input"}, {"stage", nullptr}, {"message", machine.message},
        {"map", nullptr}, {"codes", nullptr},   {"facts", nullptr}};
    EXPECT_EQ(accelprops::unranLine(path, machine), accelprops::jsonText(tree, -1));
    ordered_json skipped = tree;
    skipped["end"] = "skipped";
    skipped["message"] = "not a \"*.json\" file";
    EXPECT_EQ(accelprops::skippedLine({path, "not a \"*.json\" file"}),
              accelprops::jsonText(skipped, -1));
}

} // namespace
