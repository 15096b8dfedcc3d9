// Tests of the policy query: which listed entries the policies permit.
#include <functional>

#include <gmock/gmock.h>

#include "App/AccelerationHelper/PolicyQuery.h"
#include "host/CoreManager.h"
#include "support/Calls.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
using namespace Zorvel::App::AccelerationHelper;
using simhost::Op;
using ::testing::ElementsAreArray;
using PolicyPtr = boost::intrusive_ptr<Zorvel::Proc::IPolicyEx>;

using State = AcceleratorEnableState;

class PolicyQuery : public HostTest {
protected:
    // Fetches the two policies as the filler does, starts a new journal,
    // arms any fault, and hands both references over to the query.
    State ask(const std::function<void()>& arm = {}) {
        PolicyPtr encoder = Zorvel::Core::CoreManager::Instance().GetEncoderPolicy();
        PolicyPtr decoder = Zorvel::Core::CoreManager::Instance().GetDecoderPolicy();
        newJournal();
        if (arm) {
            arm();
        }
        return IsAcceleratorEnabled(Type::IntelMedia, std::move(encoder), std::move(decoder));
    }
};

// The queries here run on accelerator 1 ("mfx").
const Accelerator& kMfx = kAccelerators[0];

TEST_F(PolicyQuery, JudgesDecodersThenEncodersWithAFreshNameEach) {
    core.decoders["mfx"] = {"d1", "d2"};
    core.encoders["mfx"] = {"e1"};
    apply();
    EXPECT_EQ(ask(), State::FullyEnabled);
    EXPECT_THAT(journal(), ElementsAreArray(calls::concat({
                               calls::listRequests(kMfx),
                               calls::judgement("DecoderPolicy", "d1", kMfx),
                               calls::judgement("DecoderPolicy", "d2", kMfx),
                               calls::judgement("EncoderPolicy", "e1", kMfx),
                               calls::queryReleases(),
                           })));
}

// Entries named d* are decoders, e* encoders; `disabled` lists the entries
// that their side's policy refuses.
TEST_F(PolicyQuery, CountsPermittedEntriesOverBothLists) {
    const struct {
        const char* what;
        Names decoders, encoders, disabled;
        State expected;
    } cases[] = {
        {"no entries", {}, {}, {}, State::NotEnabled},
        {"two decoders permitted", {"d1", "d2"}, {}, {}, State::FullyEnabled},
        {"one of each, encoder refused", {"d1"}, {"e1"}, {"e1"}, State::PartlyEnabled},
        {"everything refused", {"d1"}, {"e1", "e2"}, {"d1", "e1", "e2"}, State::NotEnabled},
        {"first refused, second permitted", {"d1", "d2", "d3"}, {}, {"d1"}, State::PartlyEnabled},
        {"only encoders, all permitted", {}, {"e1", "e2"}, {}, State::FullyEnabled},
        {"mixed decoders, then encoders",
         {"d1", "d2"},
         {"e1", "e2"},
         {"d1", "e2"},
         State::PartlyEnabled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core.decoders = {{"mfx", c.decoders}};
        core.encoders = {{"mfx", c.encoders}};
        core.decoderDisabled.clear();
        core.encoderDisabled.clear();
        for (const std::string& entry : c.disabled) {
            (entry[0] == 'd' ? core.decoderDisabled : core.encoderDisabled).insert({entry, "mfx"});
        }
        apply();
        EXPECT_EQ(ask(), c.expected);
        // No early stop: every entry asked once, each of its own side's policy.
        EXPECT_EQ(host.count(Op::IsImplDisabled), c.decoders.size() + c.encoders.size());
        EXPECT_EQ(host.count(Op::AcceleratorTypeToImplName),
                  2 + c.decoders.size() + c.encoders.size());
        for (const simhost::Call& call : host.journal()) {
            if (call.op == Op::IsImplDisabled) {
                const bool decoderEntry = call.args[0][1] == 'd';
                EXPECT_EQ(call.object == simhost::Object::DecoderPolicy, decoderEntry)
                    << call.text();
            }
        }
    }
}

TEST_F(PolicyQuery, DuplicateEntryIsAskedOfEachPolicy) {
    core.decoders["mfx"] = {"same"};
    core.encoders["mfx"] = {"same"};
    core.encoderDisabled = {{"same", "mfx"}};
    apply();
    EXPECT_EQ(ask(), State::PartlyEnabled);
    EXPECT_EQ(host.count(Op::IsImplDisabled), 2u);
}

TEST_F(PolicyQuery, NullPoliciesAreNeitherAskedNorReleased) {
    core.nullEncoderPolicy = true;
    core.nullDecoderPolicy = true;
    apply();
    EXPECT_EQ(ask(), State::NotEnabled);
    EXPECT_THAT(journal(),
                ElementsAreArray(calls::concat({calls::listRequests(kMfx), {"release(Factory)"}})));
}

// A null policy with entries to judge permits them all; the other side's
// policy still judges its own.
TEST_F(PolicyQuery, NullPolicyWithEntriesPermitsThem) {
    core.nullDecoderPolicy = true;
    core.decoders["mfx"] = {"d1", "d2"};
    core.encoders["mfx"] = {"e1"};
    core.encoderDisabled = {{"e1", "mfx"}};
    apply();
    EXPECT_EQ(ask(), State::PartlyEnabled);
    // A name is computed for each decoder all the same.
    EXPECT_THAT(journal(), ElementsAreArray(calls::concat({
                               calls::listRequests(kMfx),
                               {calls::nameOf(kMfx), calls::nameOf(kMfx)},
                               calls::judgement("EncoderPolicy", "e1", kMfx),
                               {"release(Factory)", "release(EncoderPolicy)"},
                           })));

    core.nullEncoderPolicy = true;
    apply();
    EXPECT_EQ(ask(), State::FullyEnabled);
    EXPECT_EQ(host.count(Op::IsImplDisabled), 0u);
}

TEST_F(PolicyQuery, NullFactoryHasNoEntries) {
    core.nullFactory = true;
    core.decoders["mfx"] = {"d1"};
    apply();
    EXPECT_EQ(ask(), State::NotEnabled);
    // Both names are still computed; there is no factory to give back.
    EXPECT_THAT(journal(), ElementsAreArray(calls::concat({
                               calls::fetchFactory(),
                               {calls::nameOf(kMfx), calls::nameOf(kMfx)},
                               {"release(EncoderPolicy)", "release(DecoderPolicy)"},
                           })));
}

TEST_F(PolicyQuery, ExceptionStopsTheQuestionsAndReleasesEverything) {
    core.decoders["mfx"] = {"d1", "d2"};
    apply();
    EXPECT_THROW(
        {
            try {
                ask([&] { host.failOn(Op::IsImplDisabled, HostFailure("policy failed")); });
            } catch (const HostFailure& e) {
                EXPECT_STREQ(e.what(), "policy failed");
                throw;
            }
        },
        HostFailure);
    EXPECT_EQ(host.count(Op::IsImplDisabled), 1u);
    const Lines calls = journal();
    const Lines tail(calls.end() - 3, calls.end());
    EXPECT_THAT(tail, ElementsAreArray(calls::queryReleases()));
}

TEST_F(PolicyQuery, ExceptionAtAnyHostCallGivesBackEveryReference) {
    core.decoders["mfx"] = {"d1"};
    core.encoders["mfx"] = {"e1"};
    for (Op op : {Op::CoreManagerInstance, Op::GetCodecFactory, Op::AcceleratorTypeToImplName,
                  Op::GetEncodersForImpl, Op::GetDecodersForImpl, Op::IsImplDisabled}) {
        SCOPED_TRACE(simhost::opName(op));
        apply();
        EXPECT_THROW(ask([&] { host.failOn(op, HostFailure("x")); }), HostFailure);
        EXPECT_TRUE(host.faultFired());
        expectBaselineRefs(host);
        host.clearFaults();
    }
}

} // namespace
