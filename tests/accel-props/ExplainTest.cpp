// The explanations of accel-props, read from the journal of real filler runs
// on the simulated host.
#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "explaining/Explain.h"
#include "explaining/ExplanationText.h"
#include "explaining/ReasonCodes.h"
#include "render/json/FactsJson.h"
#include "simhost/SimHost.h"

namespace {

using Params = std::map<std::string, std::string>;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

struct HostFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A media core where each accelerator has entries and its name is listed.
simhost::MediaCore everyAcceleratorListed() {
    simhost::MediaCore core;
    core.implNames = {{1, "mfx"}, {0, "nvenc"}, {4, "nvdec"}, {3, "amf"}};
    core.decoderImplNames = {"mfx", "nvdec"};
    core.encoderImplNames = {"nvenc", "amf"};
    core.decoders = {{"mfx", {"h264_mfx"}}, {"nvdec", {"h264_nvdec", "av1_nvdec"}}};
    core.encoders = {{"mfx", {"h264_mfx"}}, {"nvenc", {"h264_nvenc"}}, {"amf", {"h264_amf"}}};
    core.decoderDisabled = {{"av1_nvdec", "nvdec"}};
    return core;
}

// The explanations as the report shows them: each of the filler's eight
// keys with its reason's text.
struct RunReading {
    std::optional<accelprops::ThrownCall> thrown;
    std::vector<std::string> notWritten;
    std::map<std::string, std::string> reasons;
};

RunReading readRun(const simhost::Journal& calls, const Params& before, const Params& after,
                   bool interrupted) {
    const accelprops::Explanations run =
        accelprops::explain(calls, before, after, interrupted, accelprops::Detail::Entries);
    return {run.thrown, run.notWritten, accelprops::reasonTexts(run)};
}

struct FillerRun {
    Params params;
    simhost::Journal calls;
    RunReading reading;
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
    result.reading = readRun(result.calls, {}, result.params, false);
    return result;
}

struct Case {
    const char* name;
    simhost::MediaCore core;
    const char* key;
    const char* reason;
};

simhost::MediaCore with(void (*change)(simhost::MediaCore&)) {
    simhost::MediaCore core = everyAcceleratorListed();
    change(core);
    return core;
}

TEST(Explain, NamesWhatEachAnswerRestedOn) {
    const std::vector<Case> cases = {
        {"refusals on both sides", with([](simhost::MediaCore& c) {
             c.decoders["amf"] = {"d_amf"};
             c.decoderDisabled.insert({"d_amf", "amf"});
             c.encoderDisabled.insert({"h264_amf", "amf"});
         }),
         "AMF_ENABLED",
         "\"amf\" is listed (encoder side) but both entries are refused: \"d_amf\" by the "
         "decoder policy and \"h264_amf\" by the encoder policy"},
        {"the same entry text on both sides counts twice", with([](simhost::MediaCore& c) {
             c.encoderDisabled.insert({"h264_mfx", "mfx"});
         }),
         "IM_HW_ENABLED",
         "1 of 2 entries permitted (partly enabled); refused: \"h264_mfx\" by the encoder policy"},
        {"a null policy beside refusals of the other", with([](simhost::MediaCore& c) {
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
             c.encoderImplNames = {"nvenc", "a m\"f"};
         }),
         "AMF_ENABLED",
         "\"amf\" is not among the implementation names (decoder side: \"mfx\", \"nvdec\"; "
         "encoder side: \"nvenc\", \"a m\\\"f\")"},
        // Names quoted, so that a spelling fault shows: a trailing space, a
        // comma inside a name, an entry named like the explanation's words.
        {"listed names quoted", with([](simhost::MediaCore& c) {
             c.decoderImplNames = {"mfx ", "a, b"};
             c.encoderImplNames = {};
         }),
         "IM_HW_ENABLED",
         "\"mfx\" is not among the implementation names (decoder side: \"mfx \", \"a, b\"; "
         "encoder side: none)"},
        {"refused entries quoted", with([](simhost::MediaCore& c) {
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
    const auto reasons = readRun(r.calls, {}, r.params, false).reasons;
    EXPECT_THAT(reasons.at("NVENC_ENABLED"),
                HasSubstr("(yet the map holds \"NO\": the journal does not account for it)"));
    EXPECT_THAT(reasons.at("NVENC_AVAILABLE"), Not(HasSubstr("does not account")));
}

// Whatever call the host throws from, the keys said to be not written are
// exactly the keys missing from a map that started empty, each said to be
// so for the call that threw, and every written key's reason agrees with
// its value; the keys not written are read from the order of the calls,
// whatever the filler's tests asked: one side or both, no factory, a name
// shared.
TEST(Explain, SaysWhichKeysAThrowLeftUnwrittenAtEveryPosition) {
    const struct {
        const char* name;
        simhost::MediaCore core;
        // A bound below the run's fault positions, so that the sweep covers
        // every step of the filler.
        std::size_t morePositionsThan;
    } shapes[] = {
        {"every accelerator listed", everyAcceleratorListed(), 60},
        {"the last accelerator filed and listed on the decoder side",
         with([](simhost::MediaCore& c) {
             c.decoders["amf"] = {"d_amf"};
             c.decoderImplNames.push_back("amf");
         }),
         0},
        {"no factory", with([](simhost::MediaCore& c) { c.nullFactory = true; }), 0},
        {"null policies", with([](simhost::MediaCore& c) {
             c.nullDecoderPolicy = true;
             c.nullEncoderPolicy = true;
         }),
         0},
        {"one name for all four", with([](simhost::MediaCore& c) {
             c.implNames = {{1, "mfx"}, {0, "mfx"}, {4, "mfx"}, {3, "mfx"}};
         }),
         0},
        {"no names", with([](simhost::MediaCore& c) { c.implNames.clear(); }), 0},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::size_t last = 0;
        for (const simhost::Journal::Record& call : run(shape.core).calls) {
            last = std::max(last, call.position);
        }
        ASSERT_GT(last, shape.morePositionsThan);
        for (std::size_t k = 1; k <= last; ++k) {
            const FillerRun r = run(shape.core, k);
            const auto& thrown = r.reading.thrown;
            ASSERT_TRUE(thrown) << "position " << k;
            EXPECT_EQ(thrown->position, k);
            std::vector<std::string> missing;
            for (const char* key :
                 {"AMF_AVAILABLE", "AMF_ENABLED", "IM_HW_AVAILABLE", "IM_HW_ENABLED",
                  "NVDEC_AVAILABLE", "NVDEC_ENABLED", "NVENC_AVAILABLE", "NVENC_ENABLED"}) {
                if (r.params.count(key) == 0) {
                    missing.emplace_back(key);
                }
            }
            EXPECT_EQ(r.reading.notWritten, missing) << "position " << k;
            ASSERT_EQ(r.reading.reasons.size(), 8u);
            for (const auto& [key, reason] : r.reading.reasons) {
                if (r.params.count(key) == 0) {
                    EXPECT_EQ(reason, "not written: " + accelprops::thrownText(*thrown))
                        << key << " at position " << k;
                } else {
                    EXPECT_THAT(reason, Not(StartsWith("not written"))) << key << " at " << k;
                    EXPECT_THAT(reason, Not(HasSubstr("does not account"))) << key << " at " << k;
                }
            }
        }
    }
}

// Accelerators that share a name share the host's answers about it: each
// one's entries are counted once for it, not once per accelerator asking.
TEST(Explain, CountsSharedAnswersOncePerAccelerator) {
    simhost::MediaCore core;
    core.implNames = {{1, "mfx"}, {0, "mfx"}, {4, "mfx"}, {3, "mfx"}};
    core.decoderImplNames = {"mfx"};
    core.decoders = {{"mfx", {"a", "b", "a"}}};
    core.decoderDisabled = {{"a", "mfx"}};
    const FillerRun r = run(core);
    for (const char* key : {"IM_HW_ENABLED", "NVENC_ENABLED", "NVDEC_ENABLED", "AMF_ENABLED"}) {
        EXPECT_EQ(r.reading.reasons.at(key),
                  "1 of 3 entries permitted (partly enabled); refused: \"a\", \"a\" by the decoder "
                  "policy")
            << key;
    }
    const accelprops::Explanations run =
        accelprops::explain(r.calls, {}, r.params, false, accelprops::Detail::Entries);
    for (const accelprops::AcceleratorExplanation& a : run.accelerators) {
        const accelprops::SideFacts& decoders = a.facts.side(accelprops::Side::Decoder);
        EXPECT_EQ(decoders.filed, 3u);
        EXPECT_EQ(decoders.refused, 2u);
        ASSERT_EQ(decoders.judged.size(), 2u);
        EXPECT_EQ(decoders.judged[0].entry, "a");
        EXPECT_TRUE(decoders.judged[0].refused);
        EXPECT_EQ(decoders.judged[0].times, 2u);
        EXPECT_EQ(decoders.judged[1].entry, "b");
        EXPECT_FALSE(decoders.judged[1].refused);
        EXPECT_EQ(decoders.judged[1].times, 1u);
        EXPECT_EQ(a.enabled.reason, accelprops::Reason::PartlyEnabled);
    }
}

// Reading without the entries gives every value and kind of reason that
// reading with them gives, and holds no entry or list.
TEST(Explain, ValuesAloneAgreeWithTheFullReading) {
    const std::vector<simhost::MediaCore> cores = {
        everyAcceleratorListed(),
        with([](simhost::MediaCore& c) { c.nullFactory = true; }),
        with([](simhost::MediaCore& c) {
            c.nullDecoderPolicy = true;
            c.encoderDisabled.insert({"h264_mfx", "mfx"});
            c.encoderDisabled.insert({"h264_nvenc", "nvenc"});
        }),
    };
    for (const simhost::MediaCore& core : cores) {
        for (std::size_t failAt : {std::size_t{0}, std::size_t{40}}) {
            const FillerRun r = run(core, failAt);
            const auto values =
                accelprops::explain(r.calls, {}, r.params, false, accelprops::Detail::Values);
            const auto full =
                accelprops::explain(r.calls, {}, r.params, false, accelprops::Detail::Entries);
            EXPECT_EQ(values.notWritten, full.notWritten);
            for (const accelprops::ImplNames& list : values.implNames) {
                EXPECT_TRUE(list.names.empty());
            }
            for (std::size_t i = 0; i < full.accelerators.size(); ++i) {
                const auto& v = values.accelerators[i];
                const auto& f = full.accelerators[i];
                for (const auto& [x, y] :
                     {std::pair(&v.available, &f.available), std::pair(&v.enabled, &f.enabled)}) {
                    EXPECT_EQ(x->key, y->key);
                    EXPECT_EQ(x->value, y->value) << y->key;
                    EXPECT_EQ(x->reason, y->reason) << y->key;
                }
                for (const accelprops::SideFacts& s : v.facts.sides) {
                    EXPECT_TRUE(s.judged.empty());
                }
            }
        }
    }
}

// A run that the host stopped states only the answers it got: each fact it
// gives is the one the whole run gives, and a question it never reached is
// null, never a default that reads as an answer (a policy "not null", a name
// "not listed"). The cores make each default differ from the true answer.
TEST(Explain, AStoppedRunGivesNoAnswerItNeverGot) {
    const std::vector<std::pair<const char*, simhost::MediaCore>> cores = {
        {"no factory", with([](simhost::MediaCore& c) { c.nullFactory = true; })},
        {"null policies", with([](simhost::MediaCore& c) {
             c.nullDecoderPolicy = true;
             c.nullEncoderPolicy = true;
         })},
        {"every accelerator listed", everyAcceleratorListed()},
        {"none listed", with([](simhost::MediaCore& c) {
             c.decoderImplNames.clear();
             c.encoderImplNames.clear();
         })},
    };
    // The answers that stay whole however early the run stops.
    const std::vector<nlohmann::json::json_pointer> answers = {
        nlohmann::json::json_pointer("/implName"),
        nlohmann::json::json_pointer("/filed/decoder"),
        nlohmann::json::json_pointer("/filed/encoder"),
        nlohmann::json::json_pointer("/listedOn"),
        nlohmann::json::json_pointer("/nullFactory"),
        nlohmann::json::json_pointer("/nullPolicy/decoder"),
        nlohmann::json::json_pointer("/nullPolicy/encoder"),
    };
    const auto factsByKey = [](const FillerRun& r) {
        const accelprops::Explanations run =
            accelprops::explain(r.calls, {}, r.params, false, accelprops::Detail::Entries);
        nlohmann::ordered_json reasons = nlohmann::ordered_json::object();
        for (const accelprops::AcceleratorExplanation& a : run.accelerators) {
            for (const accelprops::Explanation* e : {&a.available, &a.enabled}) {
                reasons[e->key] = accelprops::reasonJson(run, a, *e);
            }
        }
        return reasons;
    };
    for (const auto& [name, core] : cores) {
        const FillerRun whole = run(core);
        const nlohmann::ordered_json truth = factsByKey(whole);
        std::size_t last = 0;
        for (const simhost::Journal::Record& call : whole.calls) {
            last = std::max(last, call.position);
        }
        for (std::size_t k = 1; k <= last; ++k) {
            const nlohmann::ordered_json stopped = factsByKey(run(core, k));
            for (const auto& [key, reason] : truth.items()) {
                for (const auto& at : answers) {
                    const auto& given = stopped[key]["facts"].at(at);
                    EXPECT_TRUE(given.is_null() || given == reason["facts"].at(at))
                        << name << ", " << key << at.to_string() << " at position " << k << ": "
                        << given << " where the whole run gives " << reason["facts"].at(at);
                }
            }
        }
        // Stopped at the first codec factory: nothing about it was answered.
        const nlohmann::ordered_json early = factsByKey(run(core, 3))["IM_HW_ENABLED"]["facts"];
        EXPECT_TRUE(early["nullFactory"].is_null()) << name;
        EXPECT_TRUE(early["nullPolicy"]["decoder"].is_null()) << name;
        EXPECT_TRUE(early["listedOn"].is_null()) << name;
    }
    const nlohmann::ordered_json none = factsByKey(run(cores[3].second));
    EXPECT_EQ(none["NVENC_ENABLED"]["facts"]["listedOn"], "neither");
}

} // namespace
