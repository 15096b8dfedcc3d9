// The explanations of accel-props, read from the journal of real filler runs
// on the simulated host.
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "Explain.h"
#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "simhost/SimHost.h"

namespace {

using Params = std::map<std::string, std::string>;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Runs the filler against a simulated host and checks what accelprops::explain reads from the
// journal of that run. run() starts a fresh host, may arm one fault, lets the filler write into an
// empty map and then takes the journal; readRun() turns journal and map into the thrown call, the
// unwritten keys and the reason texts. HostFailure is the type of the armed fault, so run()
// swallows it alone and any other exception still fails the test. Tests vary the core through
// with(), which changes a copy of everyAcceleratorListed(), or move the fault from one call
// position to the next.
struct HostFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A media core where each accelerator has entries and its name is listed.
simhost::MediaCore everyAcceleratorListed() {
    // Expected texts further down rest on these exact entries: "mfx" has one entry on each side
    // but is listed on the decoder side only, "amf" has a single encoder entry, and "av1_nvdec" is
    // the one refusal.
    simhost::MediaCore core;
    core.implNames = {{1, "mfx"}, {0, "nvenc"}, {4, "nvdec"}, {3, "amf"}};
    core.decoderImplNames = {"mfx", "nvdec"};
    core.encoderImplNames = {"nvenc", "amf"};
    core.decoders = {{"mfx", {"h264_mfx"}}, {"nvdec", {"h264_nvdec", "av1_nvdec"}}};
    core.encoders = {{"mfx", {"h264_mfx"}}, {"nvenc", {"h264_nvenc"}}, {"amf", {"h264_amf"}}};
    core.decoderDisabled = {{"av1_nvdec", "nvdec"}};
    return core;
}

struct FillerRun {
    Params params;
    simhost::Journal calls;
    accelprops::RunReading reading;
};

// Runs the filler once on an empty map, with a fault at `failAt` if not 0.
FillerRun run(const simhost::MediaCore& core, std::size_t failAt = 0) {
    simhost::Host& host = simhost::freshHost(core);
    if (failAt != 0) {
        host.failAt(failAt, HostFailure("fault"));
    }
    FillerRun result;
    try {
        Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller filler;
        filler.appendParams(result.params);
    } catch (const HostFailure&) {
    }
    host.clearFaults();
    result.calls = host.takeJournal();
    result.reading = accelprops::readRun(result.calls, {}, result.params, false);
    return result;
}

// Whatever call the host throws from, the keys said to be not written are
// exactly the keys missing from a map that started empty, and every written key's reason
// agrees with its value.
TEST(Explain, SaysWhichKeysAThrowLeftUnwrittenAtEveryPosition) {
    const simhost::MediaCore core = everyAcceleratorListed();
    std::size_t last = 0;
    // A run without a fault measures how far the positions go. The loop may range over a member of
    // the temporary because binding to a data member keeps the whole FillerRun alive; a function
    // returning a reference into it would not.
    for (const simhost::Journal::Record& call : run(core).calls) {
        last = std::max(last, call.position);
    }
    // Keeps the loop below from passing on a journal that is nearly empty.
    ASSERT_GT(last, 60u);
    for (std::size_t k = 1; k <= last; ++k) {
        const FillerRun r = run(core, k);
        const auto& thrown = r.reading.thrown;
        // Must be an ASSERT: the lines below dereference `thrown`, also when they build the
        // expected reason.
        ASSERT_TRUE(thrown) << "position " << k;
        EXPECT_EQ(thrown->position, k);
        std::vector<std::string> missing;
        // Listed alphabetically because `missing` is compared with notWritten element by element.
        for (const char* key :
             {"AMF_AVAILABLE", "AMF_ENABLED", "IM_HW_AVAILABLE", "IM_HW_ENABLED", "NVDEC_AVAILABLE",
              "NVDEC_ENABLED", "NVENC_AVAILABLE", "NVENC_ENABLED"}) {
            if (r.params.count(key) == 0) {
                missing.emplace_back(key);
            }
        }
        EXPECT_EQ(r.reading.notWritten, missing) << "position " << k;
        // Reasons are given for unwritten keys too, so the count stays at eight wherever the fault
        // falls.
        ASSERT_EQ(r.reading.reasons.size(), 8u);
        for (const auto& [key, reason] : r.reading.reasons) {
            if (r.params.count(key) == 0) {
                EXPECT_EQ(reason, "not written: " + accelprops::describe(*thrown))
                    << key << " at position " << k;
            } else {
                EXPECT_THAT(reason, Not(StartsWith("not written"))) << key << " at " << k;
                EXPECT_THAT(reason, Not(HasSubstr("does not account"))) << key << " at " << k;
            }
        }
    }
}

struct Case {
    const char* name;
    simhost::MediaCore core;
    const char* key;
    const char* reason;
};

// Takes a plain function pointer, so a lambda passed here cannot capture anything. The change
// works on a copy, and cases cannot affect one another.
simhost::MediaCore with(void (*change)(simhost::MediaCore&)) {
    simhost::MediaCore core = everyAcceleratorListed();
    change(core);
    return core;
}

TEST(Explain, NamesWhatEachAnswerRestedOn) {
    const std::vector<Case> cases = {
        {"refusals on both sides", with([](simhost::MediaCore& c) {
             // Gives "amf" a second entry, now one on each side, and refuses both. The decoder
             // names stay as they were, hence "encoder side" alone in the text.
             c.decoders["amf"] = {"d_amf"};
             c.decoderDisabled.insert({"d_amf", "amf"});
             c.encoderDisabled.insert({"h264_amf", "amf"});
         }),
         "AMF_ENABLED",
         "\"amf\" is listed (encoder side) but both entries are refused: \"d_amf\" by the "
         "decoder policy and \"h264_amf\" by the encoder policy"},
        {"the same entry text on both sides counts twice", with([](simhost::MediaCore& c) {
             // "h264_mfx" is filed under "mfx" on both sides. Refusing it on the encoder side
             // leaves the decoder's entry of the same name permitted, which makes 1 of 2.
             c.encoderDisabled.insert({"h264_mfx", "mfx"});
         }),
         "IM_HW_ENABLED",
         "1 of 2 entries permitted (partly enabled); refused: \"h264_mfx\" by the encoder policy"},
        {"a null policy beside refusals of the other", with([](simhost::MediaCore& c) {
             // With no decoder policy to ask, the decoder entry counts as permitted; the encoder
             // entry is refused. The total is again 1 of 2, but the text has to say that one
             // answer was never asked for.
             c.nullDecoderPolicy = true;
             c.encoderDisabled.insert({"h264_mfx", "mfx"});
         }),
         "IM_HW_ENABLED",
         "1 of 2 entries permitted (partly enabled); refused: \"h264_mfx\" by the encoder policy "
         "(the decoder policy is null: 1 entry not asked, counted as permitted)"},
        {"an empty implementation name", with([](simhost::MediaCore& c) { c.implNames[3] = ""; }),
         "AMF_AVAILABLE", "no decoders or encoders filed under \"\""},
        {"listed, with no entries", with([](simhost::MediaCore& c) { c.encoders.erase("amf"); }),
         "AMF_ENABLED", "no decoders or encoders filed under \"amf\""},
        {"entries, not listed, with a name that needs quoting", with([](simhost::MediaCore& c) {
             // Drops "amf" from the listed names while its encoder entry stays filed. The quote
             // inside the other name must appear escaped in the reason.
             c.encoderImplNames = {"nvenc", "a m\"f"};
         }),
         "AMF_ENABLED",
         "\"amf\" is not among the implementation names (decoder side: \"mfx\", \"nvdec\"; "
         "encoder side: \"nvenc\", \"a m\\\"f\")"},
        // Names quoted, so that a spelling fault shows: a trailing space, a
        // comma inside a name, an entry named like the explanation's words.
        {"listed names quoted", with([](simhost::MediaCore& c) {
             // "mfx " with its trailing space does not match "mfx", and "a, b" is one name, not
             // two; only the quotes make either visible.
             c.decoderImplNames = {"mfx ", "a, b"};
             c.encoderImplNames = {};
         }),
         "IM_HW_ENABLED",
         "\"mfx\" is not among the implementation names (decoder side: \"mfx \", \"a, b\"; "
         "encoder side: none)"},
        {"refused entries quoted", with([](simhost::MediaCore& c) {
             // Replaces the only "amf" entry by one whose name reads like part of the sentence. It
             // is the encoder policy that refuses it, and the quotes keep the two phrases apart.
             c.encoders["amf"] = {"x by the decoder policy"};
             c.encoderDisabled.insert({"x by the decoder policy", "amf"});
         }),
         "AMF_ENABLED",
         "\"amf\" is listed (encoder side) but its one entry is refused: \"x by the decoder "
         "policy\" by the encoder policy"},
    };
    for (const Case& c : cases) {
        const FillerRun r = run(c.core);
        EXPECT_EQ(r.reading.reasons.at(c.key), c.reason) << c.name;
    }
}

// A reason read from the journal that does not give the value in the map
// says so instead of covering it.
TEST(Explain, FlagsAValueTheJournalDoesNotGive) {
    FillerRun r = run(everyAcceleratorListed());
    r.params["NVENC_ENABLED"] = "NO";
    const auto reasons = accelprops::readRun(r.calls, {}, r.params, false).reasons;
    EXPECT_THAT(reasons.at("NVENC_ENABLED"),
                HasSubstr("(yet the map holds \"NO\": the journal does not account for it)"));
    EXPECT_THAT(reasons.at("NVENC_AVAILABLE"), Not(HasSubstr("does not account")));
}

} // namespace
