// The recorder against the simulated host: the profile it writes, the host
// calls it makes, what it says of a host that a profile cannot hold, and a
// host failure at every one of its calls.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Diagnostics/HostProfileRecorder/HostProfileRecorder.h"
#include "reading/Profile.h"
#include "robustness/ThrowSweep.h"
#include "support/HostTest.h"

namespace {

using namespace std::string_literals;
using namespace testsupport;
using simhost::Op;
using ::testing::HasSubstr;
using Zorvel::Diagnostics::HostProfileRecording;
using Zorvel::Diagnostics::RecordHostProfile;

class RecorderTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        core.decoderImplNames = {"mfx", "nvdec"};
        core.encoderImplNames = {"nvenc"};
        core.decoders["mfx"] = {"h264_mfx", "hevc_mfx"};
        core.encoders["nvenc"] = {"h264_nvenc"};
        core.encoders["unasked"] = {"x"};
        core.decoderDisabled = {{"hevc_mfx", "mfx"}};
        apply();
    }

    // The profile must be one that accel-props reads.
    static void expectReadable(const HostProfileRecording& recording) {
        EXPECT_NO_THROW(accelprops::parseProfile(recording.profile, "<recorded>"))
            << recording.profile;
    }
};

TEST_F(RecorderTest, WritesTheProfileOfWhatTheFillerCanObserve) {
    const HostProfileRecording recording = RecordHostProfile();
    EXPECT_TRUE(recording.exact());
    EXPECT_EQ(recording.profile, R"({
  "$schema": "host-profile.schema.json",
  "description": "Recorded from the host's media core by zorvel-host-profile )" ZORVEL_VERSION
                                 R"(.",
  "implNames": {"IM_HW": "mfx", "NVENC": "nvenc", "NVDEC": "nvdec", "AMF": "amf"},
  "codecFactory": {
    "decoderImplNames": ["mfx", "nvdec"],
    "encoderImplNames": ["nvenc"],
    "decoders": {
      "amf": [],
      "mfx": ["h264_mfx", "hevc_mfx"],
      "nvdec": [],
      "nvenc": []
    },
    "encoders": {
      "amf": [],
      "mfx": [],
      "nvdec": [],
      "nvenc": ["h264_nvenc"]
    }
  },
  "encoderPolicy": {
    "disabled": {}
  },
  "decoderPolicy": {
    "disabled": {
      "mfx": ["hevc_mfx"]
    }
  }
}
)");
}

TEST_F(RecorderTest, NullHandlesAreRecordedAsNull) {
    core.nullFactory = true;
    core.nullEncoderPolicy = true;
    core.nullDecoderPolicy = true;
    apply();
    const HostProfileRecording recording = RecordHostProfile();
    EXPECT_THAT(recording.profile, HasSubstr(R"("codecFactory": null,)"));
    EXPECT_THAT(recording.profile, HasSubstr(R"("encoderPolicy": null,)"));
    EXPECT_THAT(recording.profile, HasSubstr(R"("decoderPolicy": null)"));
    EXPECT_EQ(host.count(Op::GetDecodersForImpl) + host.count(Op::IsImplDisabled), 0U);
    expectReadable(recording);
}

// One round of questions, then the same again.
TEST_F(RecorderTest, AsksEachQuestionOncePerRound) {
    core.implNames[0] = "mfx";                  // shared: its lists are asked once
    core.decoders["mfx"].push_back("h264_mfx"); // listed twice: asked twice
    apply();
    RecordHostProfile();
    const Lines round = {
        "AcceleratorTypeToImplName(1)",
        "AcceleratorTypeToImplName(0)",
        "AcceleratorTypeToImplName(4)",
        "AcceleratorTypeToImplName(3)",
        "CoreManager::Instance()",
        "CoreManager::GetCodecFactory()",
        "Factory.GetDecoderImplNames(0)",
        "Factory.GetEncoderImplNames(0)",
        R"(Factory.GetDecodersForImpl("amf"))",
        R"(Factory.GetEncodersForImpl("amf"))",
        R"(Factory.GetDecodersForImpl("mfx"))",
        R"(Factory.GetEncodersForImpl("mfx"))",
        R"(Factory.GetDecodersForImpl("nvdec"))",
        R"(Factory.GetEncodersForImpl("nvdec"))",
        "release(Factory)",
        "CoreManager::Instance()",
        "CoreManager::GetEncoderPolicy()",
        "CoreManager::Instance()",
        "CoreManager::GetDecoderPolicy()",
        R"(DecoderPolicy.IsImplDisabled("h264_mfx", "mfx"))",
        R"(DecoderPolicy.IsImplDisabled("hevc_mfx", "mfx"))",
        R"(DecoderPolicy.IsImplDisabled("h264_mfx", "mfx"))",
        "release(DecoderPolicy)",
        "release(EncoderPolicy)",
    };
    Lines twice = round;
    twice.insert(twice.end(), round.begin(), round.end());
    EXPECT_EQ(journal(), twice);
}

// The cost that the header states, on four distinct names with n decoder
// and n encoder entries each: per round 4 names, 3 CoreManager::Instance,
// 3 handles, 2 name lists, 2 entry lists per name, one policy question per
// entry and 3 releases; two rounds.
TEST_F(RecorderTest, HostCallsOfOneRecording) {
    for (const std::size_t n : {0U, 16U, 256U}) {
        for (const auto& a : kAccelerators) {
            core.decoders[a.implName] = Names(n, "d");
            core.encoders[a.implName] = Names(n, "e");
        }
        apply();
        RecordHostProfile();
        const std::size_t questions = n * 8; // four names, two sides
        const std::size_t perRound = 4 + 3 + 3 + 2 + 8 + questions + 3;
        EXPECT_EQ(journal().size(), 2 * perRound);
        EXPECT_EQ(host.count(Op::IsImplDisabled), 2 * questions);
        std::printf("one recording, %zu entries per list: %zu host calls, %zu IsImplDisabled\n", n,
                    journal().size(), host.count(Op::IsImplDisabled));
    }
}

// The first of the profile's limits: JSON text is UTF-8.
TEST_F(RecorderTest, TextThatIsNotUtf8IsReportedNotLost) {
    core.implNames[3] = "amf\xff";
    core.implNames[4] = "amf\xfe"; // written alike: the two lists are joined
    core.decoders["amf\xff"] = {"a\xc3"};
    core.decoders["amf\xfe"] = {"b"};
    apply();
    const HostProfileRecording recording = RecordHostProfile();
    ASSERT_FALSE(recording.exact());
    EXPECT_THAT(recording.inexact.front(), HasSubstr("not UTF-8"));
    EXPECT_THAT(recording.profile, HasSubstr(R"("amf\ufffd": ["b", "a\ufffd"])"));
    EXPECT_THAT(recording.profile, HasSubstr("NOT EXACT"));
    expectReadable(recording);
}

// Wherever the recording writes a string, one that is not UTF-8 makes it
// not exact; an entry under a name that no accelerator has is not written.
TEST_F(RecorderTest, TextThatIsNotUtf8IsReportedWhereverItIsWritten) {
    const std::string bad = "x\xff";
    const struct {
        const char* where;
        std::function<void(simhost::MediaCore&)> put;
        bool written;
    } places[] = {
        {"an implementation name", [&](auto& c) { c.implNames[1] = bad; }, true},
        {"an implementation name, the factory null: written under implNames alone",
         [&](auto& c) {
             c.implNames[1] = bad;
             c.nullFactory = true;
         },
         true},
        {"the decoder side's names", [&](auto& c) { c.decoderImplNames.push_back(bad); }, true},
        {"the encoder side's names", [&](auto& c) { c.encoderImplNames.push_back(bad); }, true},
        {"a decoder entry", [&](auto& c) { c.decoders["mfx"].push_back(bad); }, true},
        {"an encoder entry", [&](auto& c) { c.encoders["nvenc"].push_back(bad); }, true},
        {"an entry the decoder policy refuses",
         [&](auto& c) {
             c.decoders["mfx"].push_back(bad);
             c.decoderDisabled = {{bad, "mfx"}};
         },
         true},
        {"an entry the encoder policy refuses",
         [&](auto& c) {
             c.encoders["nvenc"].push_back(bad);
             c.encoderDisabled = {{bad, "nvenc"}};
         },
         true},
        {"an entry under a name no accelerator has",
         [&](auto& c) { c.encoders["unasked"].push_back(bad); }, false},
    };
    const simhost::MediaCore usual = core;
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        core = usual;
        place.put(core);
        apply();
        const HostProfileRecording recording = RecordHostProfile();
        EXPECT_EQ(recording.exact(), !place.written);
        if (place.written) {
            EXPECT_THAT(recording.inexact.front(), HasSubstr("not UTF-8"));
            EXPECT_THAT(recording.profile, HasSubstr(R"("x\ufffd")"));
        }
        expectReadable(recording);
    }
}

// A host whose answers change while it is recorded: every answer of the
// changed media core differs from the first one's. Changed after n calls,
// for every n, the recording is exact only when the change comes before the
// first call or after the last answer (only releases follow).
TEST_F(RecorderTest, AnswersThatChangeDuringTheRecordingAreReported) {
    RecordHostProfile();
    const std::vector<simhost::Call> learned = host.journal();
    std::size_t lastAnswer = 0; // calls up to the last one that answers
    for (std::size_t i = 0; i < learned.size(); ++i) {
        lastAnswer = learned[i].op == Op::Release ? lastAnswer : i + 1;
    }
    simhost::MediaCore changed = core;
    for (auto& [type, name] : changed.implNames) {
        changed.decoders[name].push_back("new");
        changed.encoders[name].push_back("new");
        name += "'";
    }
    changed.decoderImplNames.emplace_back("new");
    changed.encoderImplNames.emplace_back("new");
    changed.decoderDisabled = {{"h264_mfx", "mfx"}};
    changed.encoderDisabled = {{"h264_nvenc", "nvenc"}};
    changed.nullEncoderPolicy = true;
    std::size_t reported = 0;
    for (std::size_t n = 0; n <= learned.size(); ++n) {
        SCOPED_TRACE("changed after " + std::to_string(n) + " calls");
        apply();
        host.changeMediaCoreAfter(n, changed);
        const HostProfileRecording recording = RecordHostProfile();
        expectReadable(recording);
        if (n == 0 || n >= lastAnswer) {
            EXPECT_TRUE(recording.exact()) << recording.inexact.front();
        } else {
            EXPECT_FALSE(recording.exact());
            EXPECT_THAT(recording.profile, HasSubstr("NOT EXACT"));
            reported += recording.exact() ? 0U : 1U;
        }
    }
    EXPECT_EQ(reported, lastAnswer - 1);
}

// A policy answering the same question both ways within one round.
TEST_F(RecorderTest, AnAnswerThatDependsOnMoreThanThePairIsReported) {
    core.decoders["mfx"] = {"h264_mfx", "h264_mfx"};
    core.decoderDisabled.clear();
    apply();
    RecordHostProfile();
    const std::vector<simhost::Call> learned = host.journal();
    std::size_t firstQuestion = 0;
    while (learned.at(firstQuestion).op != Op::IsImplDisabled) {
        ++firstQuestion;
    }
    simhost::MediaCore refusing = core;
    refusing.decoderDisabled = {{"h264_mfx", "mfx"}};
    apply();
    host.changeMediaCoreAfter(firstQuestion + 1, refusing);
    const HostProfileRecording recording = RecordHostProfile();
    ASSERT_FALSE(recording.exact());
    EXPECT_THAT(recording.inexact.front(),
                HasSubstr(R"(decoder policy answered IsImplDisabled("h264_mfx", "mfx") both)"));
}

TEST_F(RecorderTest, HostFailureAtEveryCallPassesThrough) {
    for (const bool nulls : {false, true}) {
        core.nullEncoderPolicy = nulls;
        core.nullDecoderPolicy = nulls;
        apply();
        std::string profile;
        ThrowSweep sweep(host, {}, [&] { profile = RecordHostProfile().profile; });
        const std::string clean = profile;
        sweep.run([&](std::size_t k) {
            if (k > sweep.positions()) {
                EXPECT_EQ(profile, clean);
            }
        });
    }
}

} // namespace
