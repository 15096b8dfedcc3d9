// Nothing lost in the round trip: on any media core, the filler run against
// the simulated host set up from the recorded profile makes the same host
// calls, gets the same answers and writes the same map as against the
// original. The profile is read by accel-props' own reader.
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Diagnostics/HostProfileRecorder/HostProfileRecorder.h"
#include "RandomHost.h"
#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "reading/Profile.h"
#include "support/HostTest.h"

namespace {

using namespace std::string_literals;
using namespace testsupport;
using simhost::MediaCore;
using Zorvel::Diagnostics::RecordHostProfile;

// Judges a recorded profile by how the filler behaves on it, not by comparing media cores, because
// a recording leaves out what no accelerator's name leads to. A core is set up in a fresh host,
// recorded and parsed back; the filler then runs once on the original and once on the replayed
// core, and the two results are compared. Hand-written edge cases and random cores both go through
// this path. The last test skips the recorder and checks the profile generator's text in the same
// way.
struct Run {
    Params params;
    Lines calls; // each with its answer
};

// Sets up its own host from the core and starts with empty params, so two runs can be compared
// whatever was recorded or run before.
Run runFiller(MediaCore core) {
    simhost::Host& host = simhost::freshHost(std::move(core));
    Run run;
    Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller().appendParams(run.params);
    // Keeping the answer with each call exposes a host that was asked the same questions but
    // replied differently, even where the map comes out equal.
    for (const simhost::Call& call : host.journal()) {
        run.calls.push_back(call.answerText());
    }
    expectBaselineRefs(host);
    return run;
}

// Records `core`, replays the profile and compares; returns the profile.
std::string expectRoundTrip(const MediaCore& core) {
    simhost::freshHost(core);
    const Zorvel::Diagnostics::HostProfileRecording recording = RecordHostProfile();
    // The streamed message is evaluated only when the expectation fails; front() would be invalid
    // on the empty list of an exact recording.
    EXPECT_TRUE(recording.exact()) << recording.inexact.front();
    accelprops::Profile replayed = accelprops::parseProfile(recording.profile, "<recorded>");
    // runFiller takes only the media core, so a failure or initial params in the profile would go
    // unnoticed in the comparison below.
    EXPECT_FALSE(replayed.failure);
    EXPECT_TRUE(replayed.params.empty());
    const Run original = runFiller(core);
    const Run replay = runFiller(std::move(replayed.mediaCore));
    EXPECT_EQ(replay.params, original.params) << recording.profile;
    EXPECT_EQ(replay.calls, original.calls) << recording.profile;
    return recording.profile;
}

MediaCore named(std::map<std::int32_t, std::string> names) {
    MediaCore core;
    core.implNames = std::move(names);
    return core;
}

const std::map<std::int32_t, std::string> kUsualNames = {
    {1, "mfx"}, {0, "nvenc"}, {4, "nvdec"}, {3, "amf"}};

struct Case {
    const char* name;
    MediaCore core;
};

std::vector<Case> edgeCases() {
    std::vector<Case> cases;
    const auto add = [&](const char* name, MediaCore core) {
        cases.push_back({name, std::move(core)});
    };
    add("nothing at all", MediaCore());
    {
        MediaCore core = named({{1, "x"}, {0, "x"}, {4, "x"}, {3, "x"}});
        core.decoderImplNames = {"x"};
        core.decoders["x"] = {"d1", "d2", "d1"};
        core.encoders["x"] = {"d1"};
        // The decoder policy alone refuses d1, which the encoder side lists as well, so a
        // recording that mixed up the two sides would replay differently.
        core.decoderDisabled = {{"d1", "x"}};
        add("one name for all four, an entry listed twice and on both sides", core);
    }
    {
        MediaCore core = named({{1, ""}, {4, ""}});
        core.encoderImplNames = {""};
        core.encoders[""] = {""};
        core.encoderDisabled = {{"", ""}};
        add("empty names and entries, refused", core);
    }
    {
        MediaCore core = named(kUsualNames);
        // "MFX" and "nvdec " differ from accelerator names only in case and a trailing space, so a
        // profile that normalized names would change the answers.
        core.decoderImplNames = {"mfx", "MFX", "nvdec "};
        core.encoderImplNames = {"nvenc"};
        core.decoders = {{"mfx", {"h264"}}, {"nvdec", {"h264"}}, {"software", {"x"}}};
        core.encoders = {{"nvenc", {"h264", "hevc"}}, {"amf", {"h264"}}};
        // No encoders are filed under mfx, so the pair (h264, mfx) is never asked about and is
        // missing from the recording; the replay must match without it. The decoder refusal of
        // hevc under nvenc is the same kind of pair.
        core.encoderDisabled = {{"h264", "nvenc"}, {"h264", "mfx"}};
        core.decoderDisabled = {{"hevc", "nvenc"}};
        add("listed on one side, refused by one policy, lists under other names", core);
    }
    {
        MediaCore core = named(kUsualNames);
        core.decoderImplNames = {"mfx"};
        core.decoders["mfx"] = {"h264"};
        // The lists stay set behind the null factory, where neither the recorder nor the filler
        // can reach them.
        core.nullFactory = true;
        add("null factory", core);
    }
    for (const auto& [name, encoder, decoder] : {std::tuple{"null encoder policy", true, false},
                                                 std::tuple{"null decoder policy", false, true},
                                                 std::tuple{"null policies", true, true}}) {
        MediaCore core = named(kUsualNames);
        core.decoderImplNames = {"mfx", "nvenc"};
        core.decoders["mfx"] = {"h264"};
        core.encoders["nvenc"] = {"h264"};
        // The refusals are set in all three variants; where the policy is null they cannot be
        // observed, and the profile holds null in their place.
        core.encoderDisabled = {{"h264", "nvenc"}};
        core.decoderDisabled = {{"h264", "mfx"}};
        core.nullEncoderPolicy = encoder;
        core.nullDecoderPolicy = decoder;
        add(name, core);
    }
    {
        const std::string nul = "nv\0enc"s;
        MediaCore core =
            named({{0, nul}, {1, "\0"s}, {4, "q\"\\\n\t\x01\x7f"}, {3, "\xf0\x9f\x8e\xac"}});
        // "nv" stands beside "nv\0enc": a name cut at its NUL would turn into the other one and
        // change what is listed.
        core.decoderImplNames = {nul, "nv"};
        core.encoderImplNames = {"\0"s, "q\"\\\n\t\x01\x7f"};
        core.decoders[nul] = {"e\0"s, "\0"s};
        core.encoders["q\"\\\n\t\x01\x7f"] = {"\"", "\\", "\x1f"};
        core.encoders["\xf0\x9f\x8e\xac"] = {"\xc3\xa9"};
        core.decoderDisabled = {{"\0"s, nul}};
        core.encoderDisabled = {{"\\", "q\"\\\n\t\x01\x7f"}};
        add("NUL bytes, quotes, control characters and UTF-8", core);
    }
    {
        const std::string longName(100000, 'n');
        MediaCore core = named({{0, longName}});
        core.encoderImplNames = {longName};
        core.encoders[longName] = {std::string(50000, 'e'), "short"};
        // Only the short entry is refused, so the refusal has to be found again under a key of
        // 100000 characters.
        core.encoderDisabled = {{"short", longName}};
        add("long strings", core);
    }
    return cases;
}

TEST(RoundTrip, EdgeCases) {
    for (const Case& c : edgeCases()) {
        SCOPED_TRACE(c.name);
        expectRoundTrip(c.core);
    }
}

// The seed is fixed, so that a failure can be run again; the count is
// printed for the record.
TEST(RoundTrip, RandomMediaCores) {
    // One generator runs through the whole loop, so core i depends on the draws before it; to get
    // a failing core again, start from the seed and draw up to it.
    std::mt19937 random(20261225);
    constexpr int kCores = 2000;
    for (int i = 0; i < kCores; ++i) {
        SCOPED_TRACE("core " + std::to_string(i));
        expectRoundTrip(recordertest::randomMediaCore(random));
        // Stops at the first core that fails, whose index the trace gives, instead of printing a
        // profile for each later one.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    std::printf("round trip of %d random media cores\n", kCores);
}

// The writer of the command-line check's profiles means what it draws.
TEST(RoundTrip, GeneratedProfilesReadBack) {
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const MediaCore core = recordertest::randomMediaCore(random);
        accelprops::Profile read =
            accelprops::parseProfile(recordertest::profileText(core, "generated"), "<generated>");
        // Only the calls with their answers are compared. Each runFiller sets up its own host, so
        // it does not matter which operand is evaluated first.
        EXPECT_EQ(runFiller(std::move(read.mediaCore)).calls, runFiller(core).calls);
    }
}

} // namespace
