// Tests of the filler through the host's IDataFiller interface: map, calls, failures.
#include <memory>

#include <gmock/gmock.h>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "support/Calls.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
using simhost::Op;
using ::testing::ElementsAreArray;
using ::testing::Pair;
using ::testing::UnorderedElementsAreArray;
using Zorvel::Tracking::IDataFiller;
using Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller;

class Filler : public HostTest {
protected:
    // Runs appendParams as the host does: through the interface.
    void fill(Params& params) {
        std::unique_ptr<IDataFiller> filler = std::make_unique<AcceleratorsPropertiesFiller>();
        newJournal();
        filler->appendParams(params);
    }

    // Gives `a` one decoder and one encoder entry and lists it on the
    // decoder side.
    void equip(const Accelerator& a) {
        core.decoders[a.implName] = {std::string(a.implName) + "_dec"};
        core.encoders[a.implName] = {std::string(a.implName) + "_enc"};
        core.decoderImplNames.push_back(a.implName);
    }
};

Params allNo() {
    Params p;
    for (const Accelerator& a : kAccelerators) {
        p[std::string(a.prefix) + "_AVAILABLE"] = "NO";
        p[std::string(a.prefix) + "_ENABLED"] = "NO";
    }
    return p;
}

// `base` with the _AVAILABLE values of `complete`.
Params withAvailableOf(Params base, const Params& complete) {
    for (const Accelerator& a : kAccelerators) {
        const std::string key = std::string(a.prefix) + "_AVAILABLE";
        base[key] = complete.at(key);
    }
    return base;
}

// Which of an accelerator's entries its policies refuse.
enum class Refused { Nothing, Everything, FirstDecoder };

// One accelerator is set up as a case says, the other three have nothing;
// the case's two values must appear under its keys, "NO" under the others.
TEST_F(Filler, PropertyTableForEachAccelerator) {
    // "@" stands for the accelerator's implementation name.
    const struct {
        const char* what;
        Names decoders, encoders, decoderImpls, encoderImpls;
        Refused refused;
        const char* available;
        const char* enabled;
    } cases[] = {
        {"nothing at all", {}, {}, {}, {}, Refused::Nothing, "NO", "NO"},
        {"decoder, listed, permitted", {"d"}, {}, {"@"}, {}, Refused::Nothing, "YES", "YES"},
        {"encoder, listed on encoder side", {}, {"e"}, {}, {"@"}, Refused::Nothing, "YES", "YES"},
        {"entries but not listed", {"d"}, {"e"}, {"other"}, {}, Refused::Nothing, "YES", "NO"},
        {"listed without entries", {}, {}, {"@"}, {"@"}, Refused::Nothing, "NO", "NO"},
        {"listed, every entry refused", {"d"}, {"e"}, {"@"}, {}, Refused::Everything, "YES", "NO"},
        {"listed, one refused", {"d1", "d2"}, {}, {"@"}, {}, Refused::FirstDecoder, "YES", "YES"},
    };
    for (const Accelerator& a : kAccelerators) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(a.prefix) + ": " + c.what);
            const std::string impl = a.implName;
            auto named = [&](Names names) {
                for (std::string& n : names) {
                    n = n == "@" ? impl : n;
                }
                return names;
            };
            core.decoders = {{impl, c.decoders}};
            core.encoders = {{impl, c.encoders}};
            core.decoderImplNames = named(c.decoderImpls);
            core.encoderImplNames = named(c.encoderImpls);
            core.decoderDisabled.clear();
            core.encoderDisabled.clear();
            for (const std::string& d : c.decoders) {
                if (c.refused == Refused::Everything ||
                    (c.refused == Refused::FirstDecoder && d == c.decoders.front())) {
                    core.decoderDisabled.insert({d, impl});
                }
            }
            for (const std::string& e : c.encoders) {
                if (c.refused == Refused::Everything) {
                    core.encoderDisabled.insert({e, impl});
                }
            }
            apply();

            Params params;
            fill(params);
            Params expected = allNo();
            expected[std::string(a.prefix) + "_AVAILABLE"] = c.available;
            expected[std::string(a.prefix) + "_ENABLED"] = c.enabled;
            EXPECT_EQ(params, expected);
            // All twelve queries run whatever their answers.
            EXPECT_EQ(host.count(Op::GetDecoderImplNames), 4u);
            EXPECT_EQ(host.count(Op::GetDecodersForImpl), 8u);
        }
    }
}

// The complete conversation with the host for one decoder and one encoder
// entry per accelerator, every one of them listed and permitted.
TEST_F(Filler, JournalOfOneCall) {
    for (const Accelerator& a : kAccelerators) {
        equip(a);
    }
    apply();
    Params params;
    fill(params);

    // Availability (decoder side suffices), listing (decoder side
    // suffices), then the enable state of each with both policies.
    Lines expected;
    for (const Accelerator& a : kAccelerators) {
        expected = calls::concat({expected, calls::codecListTest("GetDecodersForImpl", a)});
    }
    for (const Accelerator& a : kAccelerators) {
        expected = calls::concat({expected, calls::nameListTest("GetDecoderImplNames", a)});
    }
    expected = calls::concat({expected, calls::fetchPolicies()});
    for (const Accelerator& a : kAccelerators) {
        const std::string impl = a.implName;
        expected = calls::concat({expected,
                                  {"add_ref(EncoderPolicy)", "add_ref(DecoderPolicy)"},
                                  calls::listRequests(a),
                                  calls::judgement("DecoderPolicy", impl + "_dec", a),
                                  calls::judgement("EncoderPolicy", impl + "_enc", a),
                                  calls::queryReleases()});
    }
    // The filler's own policy references, then fill() destroys the filler
    // through IDataFiller.
    expected = calls::concat(
        {expected,
         {"release(DecoderPolicy)", "release(EncoderPolicy)", "IDataFiller::~IDataFiller()"}});
    EXPECT_THAT(journal(), ElementsAreArray(expected));

    Params yes;
    for (auto& [key, value] : allNo()) {
        yes[key] = "YES";
    }
    EXPECT_EQ(params, yes);
}

TEST_F(Filler, KeepsOtherKeysAndReplacesItsOwn) {
    equip(kAccelerators[3]);
    apply();
    Params params = {{"AAA", "keep"},
                     {"AMF_AVAILABLE", "yes"},
                     {"IM_HW_ENABLED", ""},
                     {"ZZZ", "keep too"},
                     {"amf_available", "other key"}};
    fill(params);
    Params expected = allNo();
    expected["AMF_AVAILABLE"] = "YES";
    expected["AMF_ENABLED"] = "YES";
    expected["AAA"] = "keep";
    expected["ZZZ"] = "keep too";
    expected["amf_available"] = "other key";
    EXPECT_EQ(params, expected);
}

TEST_F(Filler, SecondCallReplacesTheFirstCallsAnswers) {
    for (const Accelerator& a : kAccelerators) {
        equip(a);
    }
    apply();
    Params params;
    fill(params);
    core = simhost::MediaCore();
    apply();
    fill(params);
    EXPECT_EQ(params, allNo());
}

TEST_F(Filler, NullFactoryReportsNothing) {
    for (const Accelerator& a : kAccelerators) {
        equip(a);
    }
    core.nullFactory = true;
    apply();
    Params params;
    fill(params);
    EXPECT_EQ(params, allNo());
    for (Op op : {Op::GetDecodersForImpl, Op::GetEncodersForImpl, Op::GetDecoderImplNames,
                  Op::GetEncoderImplNames, Op::Release}) {
        // Only policy references are released: four copies of each, then
        // the filler's own two.
        EXPECT_EQ(host.count(op), op == Op::Release ? 10u : 0u) << simhost::opName(op);
    }
}

// Null policies pass through without references; their entries count as
// permitted.
TEST_F(Filler, NullPoliciesAreCopiedWithoutReferences) {
    equip(kAccelerators[0]);
    core.nullEncoderPolicy = true;
    core.nullDecoderPolicy = true;
    core.decoderDisabled = {{"mfx_dec", "mfx"}};
    apply();
    Params params;
    fill(params);
    EXPECT_EQ(params.at("IM_HW_ENABLED"), "YES");
    EXPECT_EQ(host.count(Op::AddRef), 0u);
    EXPECT_EQ(host.count(Op::IsImplDisabled), 0u);
    for (const simhost::Call& call : host.journal()) {
        EXPECT_TRUE(call.op != Op::Release || call.object == simhost::Object::Factory)
            << call.text();
    }
}

// What the map holds when the host throws in each step, and that every
// reference comes back (checked by the fixture).
TEST_F(Filler, HostExceptionLeavesWhatWasWrittenBeforeIt) {
    for (const Accelerator& a : kAccelerators) {
        equip(a);
    }
    apply();
    const Params before = {{"OTHER", "x"}, {"NVENC_ENABLED", "old"}};
    Params complete = before;
    fill(complete);
    const Params availableWritten = withAvailableOf(before, complete);

    const struct {
        Op op;
        Params expected;
        Lines lastCalls;
    } cases[] = {
        {Op::GetDecodersForImpl, before, {"release(Factory)"}},
        {Op::GetDecoderImplNames, before, {"release(Factory)"}},
        {Op::GetEncoderPolicy, availableWritten, {"CoreManager::GetEncoderPolicy()"}},
        {Op::GetDecoderPolicy, availableWritten, {"release(EncoderPolicy)"}},
        {Op::AddRef, availableWritten, {"release(DecoderPolicy)", "release(EncoderPolicy)"}},
        {Op::IsImplDisabled,
         availableWritten,
         {"release(Factory)", "release(EncoderPolicy)", "release(DecoderPolicy)",
          "release(DecoderPolicy)", "release(EncoderPolicy)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(simhost::opName(c.op));
        Params params = before;
        std::unique_ptr<IDataFiller> filler = std::make_unique<AcceleratorsPropertiesFiller>();
        host.clearJournal();
        host.failOn(c.op, HostFailure(simhost::opName(c.op)));
        try {
            filler->appendParams(params);
            ADD_FAILURE() << "no exception";
        } catch (const HostFailure& e) {
            EXPECT_STREQ(e.what(), simhost::opName(c.op));
        }
        EXPECT_EQ(params, c.expected);
        const Lines calls = journal();
        ASSERT_GE(calls.size(), c.lastCalls.size());
        EXPECT_THAT(Lines(calls.end() - static_cast<long>(c.lastCalls.size()), calls.end()),
                    ElementsAreArray(c.lastCalls));
        host.clearFaults();
    }
    // "NVENC_ENABLED" kept its old value in the partial maps above.
    EXPECT_EQ(availableWritten.at("NVENC_ENABLED"), "old");
}

// Constructors, assignments and destructor do nothing but their
// IDataFiller part; moves are copies.
TEST_F(Filler, LifecycleGoesThroughTheInterface) {
    {
        AcceleratorsPropertiesFiller a;
        AcceleratorsPropertiesFiller b(a);
        AcceleratorsPropertiesFiller c(std::move(a));
        b = c;
        c = std::move(b);
    }
    IDataFiller* viaBase = new AcceleratorsPropertiesFiller();
    delete viaBase;
    EXPECT_THAT(journal(), ElementsAreArray(Lines{
                               "IDataFiller::IDataFiller()",
                               "IDataFiller::IDataFiller(const IDataFiller&)",
                               "IDataFiller::IDataFiller(const IDataFiller&)",
                               "IDataFiller::operator=()",
                               "IDataFiller::operator=()",
                               "IDataFiller::~IDataFiller()",
                               "IDataFiller::~IDataFiller()",
                               "IDataFiller::~IDataFiller()",
                               "IDataFiller::IDataFiller()",
                               "IDataFiller::~IDataFiller()",
                           }));
}

} // namespace
