// Tests of the codec-factory queries: availability and listing per accelerator.
#include <functional>

#include <gmock/gmock.h>

#include "App/AccelerationHelper/CodecFactoryQueries.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
using namespace Zorvel::App::AccelerationHelper;
using simhost::Op;
using ::testing::ElementsAreArray;

using CodecQueries = HostTest;

// The host calls of one codec-list or name-list test on accelerator 1 ("mfx").
Lines codecListTest(const char* operation) {
    return {"CoreManager::Instance()", "CoreManager::GetCodecFactory()",
            "AcceleratorTypeToImplName(1)", std::string("Factory.") + operation + "(\"mfx\")",
            "release(Factory)"};
}
Lines nameListTest(const char* operation) {
    return {"CoreManager::Instance()", "CoreManager::GetCodecFactory()",
            std::string("Factory.") + operation + "(0)", "AcceleratorTypeToImplName(1)",
            "release(Factory)"};
}
Lines concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(CodecQueries, AvailableAsksTheEncoderSideOnlyWhenTheDecoderSideHasNoEntry) {
    EXPECT_FALSE(IsAcceleratorAvailable(Type::IntelMedia));
    EXPECT_THAT(journal(), ElementsAreArray(concat(codecListTest("GetDecodersForImpl"),
                                                   codecListTest("GetEncodersForImpl"))));

    core.decoders["mfx"] = {"h264_dec"};
    apply();
    EXPECT_TRUE(IsAcceleratorAvailable(Type::IntelMedia));
    EXPECT_THAT(journal(), ElementsAreArray(codecListTest("GetDecodersForImpl")));

    core.decoders.clear();
    core.encoders["mfx"] = {"h264_enc"};
    apply();
    EXPECT_TRUE(IsAcceleratorAvailable(Type::IntelMedia));
    EXPECT_EQ(host.count(Op::GetEncodersForImpl), 1u);
}

TEST_F(CodecQueries, ImplListedAsksTheEncoderSideOnlyWhenTheDecoderSideLacksTheName) {
    EXPECT_FALSE(IsAcceleratorImplListed(Type::IntelMedia));
    EXPECT_THAT(journal(), ElementsAreArray(concat(nameListTest("GetDecoderImplNames"),
                                                   nameListTest("GetEncoderImplNames"))));

    core.decoderImplNames = {"nvenc", "mfx"};
    apply();
    EXPECT_TRUE(IsAcceleratorImplListed(Type::IntelMedia));
    EXPECT_THAT(journal(), ElementsAreArray(nameListTest("GetDecoderImplNames")));
}

TEST_F(CodecQueries, SingleSidedQueriesMakeOneTestEach) {
    const struct {
        std::function<bool(Type)> query;
        Lines calls;
    } cases[] = {
        {IsAcceleratorDecoderAvailable, codecListTest("GetDecodersForImpl")},
        {HasAcceleratorDecoders, codecListTest("GetDecodersForImpl")},
        {IsAcceleratorEncoderAvailable, codecListTest("GetEncodersForImpl")},
        {HasAcceleratorEncoders, codecListTest("GetEncodersForImpl")},
        {IsAcceleratorDecoderImplListed, nameListTest("GetDecoderImplNames")},
        {IsAcceleratorEncoderImplListed, nameListTest("GetEncoderImplNames")},
    };
    // No lists are set up, so each query answers no and its journal shows the full cost of one
    // test. The journal is cleared per case because nothing is applied in between.
    for (const auto& c : cases) {
        host.clearJournal();
        EXPECT_FALSE(c.query(Type::IntelMedia));
        EXPECT_THAT(journal(), ElementsAreArray(c.calls));
    }
}

// Every query against factories of different shapes; the lists hold entries
// for "mfx" and implementation names as given.
TEST_F(CodecQueries, AnswersFollowTheFactoryLists) {
    const struct {
        const char* what;
        Names decoders, encoders, decoderImpls, encoderImpls;
        bool available, listed, decAvailable, encAvailable, decListed, encListed;
    } cases[] = {
        {"nothing", {}, {}, {}, {}, false, false, false, false, false, false},
        {"decoder only", {"d"}, {}, {}, {}, true, false, true, false, false, false},
        {"encoder only", {}, {"e", "e2"}, {}, {}, true, false, false, true, false, false},
        {"listed without entries", {}, {}, {"mfx"}, {}, false, true, false, false, true, false},
        {"listed on encoder side",
         {},
         {},
         {"amf"},
         {"x", "mfx"},
         false,
         true,
         false,
         false,
         false,
         true},
        {"entries not listed", {"d"}, {"e"}, {"nvenc"}, {}, true, false, true, true, false, false},
        {"everything", {"d"}, {"e"}, {"mfx"}, {"mfx"}, true, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core.decoders = {{"mfx", c.decoders}};
        core.encoders = {{"mfx", c.encoders}};
        core.decoderImplNames = c.decoderImpls;
        core.encoderImplNames = c.encoderImpls;
        apply();
        EXPECT_EQ(IsAcceleratorAvailable(Type::IntelMedia), c.available);
        EXPECT_EQ(IsAcceleratorImplListed(Type::IntelMedia), c.listed);
        EXPECT_EQ(IsAcceleratorDecoderAvailable(Type::IntelMedia), c.decAvailable);
        EXPECT_EQ(HasAcceleratorDecoders(Type::IntelMedia), c.decAvailable);
        EXPECT_EQ(IsAcceleratorEncoderAvailable(Type::IntelMedia), c.encAvailable);
        EXPECT_EQ(HasAcceleratorEncoders(Type::IntelMedia), c.encAvailable);
        EXPECT_EQ(IsAcceleratorDecoderImplListed(Type::IntelMedia), c.decListed);
        EXPECT_EQ(IsAcceleratorEncoderImplListed(Type::IntelMedia), c.encListed);
        // The two kinds of test never consult each other's lists.
        EXPECT_EQ(host.count(Op::GetDecodersForImpl), 3u);
        EXPECT_EQ(host.count(Op::GetDecoderImplNames), 2u);
    }
}

// The names with an embedded null are built with an explicit length of 3, since a plain literal
// would end at "m". A comparison that stopped at the null would wrongly match the listed "m".
TEST_F(CodecQueries, NamesMatchWholeAndByteForByte) {
    const struct {
        std::string implName;
        Names listed;
        bool found;
    } cases[] = {
        {"mfx", {"mfx"}, true},
        {"mfx", {"MFX", "Mfx"}, false},
        {"mfx", {"mf", "mfx2", "xmfx", "mfx "}, false},
        {"mfx", {"mfx", "mfx"}, true},
        {"", {"mfx"}, false},
        {"", {"mfx", ""}, true},
        {std::string("m\0x", 3), {"m"}, false},
        {std::string("m\0x", 3), {std::string("m\0x", 3)}, true},
        {"\xff\xfe", {"\xff\xfe"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(simhost::quoted(c.implName));
        // Key 1 is the number of Type::IntelMedia, the type that the queries below pass.
        core.implNames[1] = c.implName;
        core.decoderImplNames = c.listed;
        core.encoderImplNames = c.listed;
        // The only entry is stored under the exact name, so the availability check below succeeds
        // only if all its bytes, an embedded null included, arrive at the lookup.
        core.decoders = {{c.implName, {"d"}}};
        apply();
        EXPECT_EQ(IsAcceleratorDecoderImplListed(Type::IntelMedia), c.found);
        EXPECT_EQ(IsAcceleratorEncoderImplListed(Type::IntelMedia), c.found);
        // The name reaches the factory unchanged, empty or not.
        EXPECT_TRUE(IsAcceleratorDecoderAvailable(Type::IntelMedia));
    }
}

// A number outside the usual accelerators must still reach the host's name lookup as it is, and
// the name found there must lead to the encoder entry.
TEST_F(CodecQueries, TypeIsPassedThroughUnchecked) {
    const auto odd = static_cast<Type>(-7);
    core.implNames[-7] = "odd";
    core.encoders["odd"] = {"e"};
    apply();
    EXPECT_TRUE(IsAcceleratorAvailable(odd));
    // Index 2 is the third call: the two before it fetch the factory, and the name lookup follows.
    EXPECT_EQ(journal()[2], "AcceleratorTypeToImplName(-7)");
}

TEST_F(CodecQueries, NullFactoryCountsAsEmptyLists) {
    core.nullFactory = true;
    core.decoderImplNames = {"mfx"};
    core.decoders["mfx"] = {"d"};
    apply();
    EXPECT_FALSE(IsAcceleratorAvailable(Type::IntelMedia));
    EXPECT_FALSE(IsAcceleratorImplListed(Type::IntelMedia));
    const Lines oneTest = {"CoreManager::Instance()", "CoreManager::GetCodecFactory()",
                           "AcceleratorTypeToImplName(1)"};
    EXPECT_THAT(journal(),
                ElementsAreArray(concat(concat(oneTest, oneTest), concat(oneTest, oneTest))));
}

// A throw at any host call reaches the caller unchanged, and the factory
// reference taken before it comes back (checked by the fixture).
TEST_F(CodecQueries, HostExceptionsPassThroughAndReleaseTheFactory) {
    // `releasesFactory` is false only where the throw comes before a factory reference is held.
    // The lists stay empty, so the decoder side finds nothing and the queries go on to the encoder
    // calls that some rows make fail.
    const struct {
        Op op;
        std::function<bool(Type)> query;
        bool releasesFactory;
    } cases[] = {
        {Op::CoreManagerInstance, IsAcceleratorAvailable, false},
        {Op::GetCodecFactory, IsAcceleratorAvailable, false},
        {Op::AcceleratorTypeToImplName, IsAcceleratorAvailable, true},
        {Op::GetDecodersForImpl, IsAcceleratorAvailable, true},
        {Op::GetEncodersForImpl, IsAcceleratorAvailable, true},
        {Op::GetDecoderImplNames, IsAcceleratorImplListed, true},
        {Op::GetEncoderImplNames, IsAcceleratorImplListed, true},
        {Op::AcceleratorTypeToImplName, IsAcceleratorImplListed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(simhost::opName(c.op));
        apply();
        // The failure carries the operation's name as its text, so the handler can tell that this
        // very exception arrived.
        host.failOn(c.op, HostFailure(simhost::opName(c.op)));
        try {
            c.query(Type::IntelMedia);
            ADD_FAILURE() << "no exception";
        } catch (const HostFailure& e) {
            EXPECT_STREQ(e.what(), simhost::opName(c.op));
        }
        EXPECT_TRUE(host.faultFired());
        // With a reference held, its release must be the last call journaled. Otherwise the
        // journal ends with the call that threw, which is recorded too.
        EXPECT_EQ(journal().back() == "release(Factory)", c.releasesFactory);
        EXPECT_EQ(host.refCount(simhost::Object::Factory), simhost::kBaselineRefs);
        // Disarms the fault so that it cannot carry over into the next case.
        host.clearFaults();
    }
}

} // namespace
