// Tests of the codec-factory queries: availability and listing per accelerator.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "App/AccelerationHelper/CodecFactoryQueries.h"
#include "App/AccelerationHelper/NameComparison.h"
#include "support/Calls.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
using namespace Zorvel::App::AccelerationHelper;
using simhost::Op;
using ::testing::ElementsAreArray;

using CodecQueries = HostTest;

// The host calls of one codec-list or name-list test on accelerator 1 ("mfx").
Lines codecListTest(const char* list) { return calls::codecListTest(list, kAccelerators[0]); }
Lines nameListTest(const char* list) { return calls::nameListTest(list, kAccelerators[0]); }

TEST_F(CodecQueries, AvailableAsksTheEncoderSideOnlyWhenTheDecoderSideHasNoEntry) {
    EXPECT_FALSE(IsAcceleratorAvailable(Type::IntelMedia));
    EXPECT_THAT(journal(), ElementsAreArray(calls::concat({codecListTest("GetDecodersForImpl"),
                                                           codecListTest("GetEncodersForImpl")})));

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
    EXPECT_THAT(journal(), ElementsAreArray(calls::concat({nameListTest("GetDecoderImplNames"),
                                                           nameListTest("GetEncoderImplNames")})));

    core.decoderImplNames = {"nvenc", "mfx"};
    apply();
    EXPECT_TRUE(IsAcceleratorImplListed(Type::IntelMedia));
    EXPECT_THAT(journal(), ElementsAreArray(nameListTest("GetDecoderImplNames")));
}

// The name comparison takes short names apart in words: every length, and a
// difference at every position, must still count.
TEST_F(CodecQueries, ImplListedMatchesWholeNamesOnly) {
    const std::string alphabet = "abcdefghijklmnopqrstu";
    for (std::size_t size = 0; size <= alphabet.size(); ++size) {
        const std::string name = alphabet.substr(0, size);
        core.implNames[static_cast<std::int32_t>(Type::IntelMedia)] = name;
        std::vector<std::string> others = {name + "x"};
        if (size > 0) {
            others.push_back(name.substr(0, size - 1));
        }
        for (std::size_t i = 0; i < size; ++i) {
            std::string other = name;
            other[i] = 'X';
            others.push_back(other);
        }
        core.decoderImplNames = others;
        core.encoderImplNames = {};
        apply();
        EXPECT_FALSE(IsAcceleratorImplListed(Type::IntelMedia)) << "name of " << size;

        core.encoderImplNames = {name};
        apply();
        EXPECT_TRUE(IsAcceleratorImplListed(Type::IntelMedia)) << "name of " << size;
    }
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
    for (const auto& c : cases) {
        host.clearJournal();
        EXPECT_FALSE(c.query(Type::IntelMedia));
        EXPECT_THAT(journal(), ElementsAreArray(c.calls));
    }
}

// Which sides of the factory a case expects to answer yes.
enum class Sides { None, Decoder, Encoder, Both };
bool decoderSide(Sides s) { return s == Sides::Decoder || s == Sides::Both; }
bool encoderSide(Sides s) { return s == Sides::Encoder || s == Sides::Both; }

// A factory's lists for "mfx" and its implementation-name lists, built up a
// list at a time, and the sides on which the queries must find entries and
// the name: a row reads as what the factory holds, then what is expected.
struct FactoryCase {
    const char* what;
    Names decoders, encoders, decoderImpls, encoderImpls;
    Sides entriesOn = Sides::None;
    Sides listedOn = Sides::None;

    explicit FactoryCase(const char* description) : what(description) {}
    FactoryCase decoding(Names entries) const {
        return with(&FactoryCase::decoders, std::move(entries));
    }
    FactoryCase encoding(Names entries) const {
        return with(&FactoryCase::encoders, std::move(entries));
    }
    FactoryCase decoderNames(Names names) const {
        return with(&FactoryCase::decoderImpls, std::move(names));
    }
    FactoryCase encoderNames(Names names) const {
        return with(&FactoryCase::encoderImpls, std::move(names));
    }
    FactoryCase expectEntriesOn(Sides sides) const {
        FactoryCase c = *this;
        c.entriesOn = sides;
        return c;
    }
    FactoryCase expectListedOn(Sides sides) const {
        FactoryCase c = *this;
        c.listedOn = sides;
        return c;
    }

private:
    FactoryCase with(Names FactoryCase::*list, Names values) const {
        FactoryCase c = *this;
        c.*list = std::move(values);
        return c;
    }
};

// Every query against factories of different shapes.
TEST_F(CodecQueries, AnswersFollowTheFactoryLists) {
    const FactoryCase cases[] = {
        FactoryCase("nothing"),
        FactoryCase("decoder only").decoding({"d"}).expectEntriesOn(Sides::Decoder),
        FactoryCase("encoder only").encoding({"e", "e2"}).expectEntriesOn(Sides::Encoder),
        FactoryCase("listed without entries").decoderNames({"mfx"}).expectListedOn(Sides::Decoder),
        FactoryCase("listed on encoder side")
            .decoderNames({"amf"})
            .encoderNames({"x", "mfx"})
            .expectListedOn(Sides::Encoder),
        FactoryCase("entries not listed")
            .decoding({"d"})
            .encoding({"e"})
            .decoderNames({"nvenc"})
            .expectEntriesOn(Sides::Both),
        FactoryCase("everything")
            .decoding({"d"})
            .encoding({"e"})
            .decoderNames({"mfx"})
            .encoderNames({"mfx"})
            .expectEntriesOn(Sides::Both)
            .expectListedOn(Sides::Both),
    };
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        core.decoders = {{"mfx", c.decoders}};
        core.encoders = {{"mfx", c.encoders}};
        core.decoderImplNames = c.decoderImpls;
        core.encoderImplNames = c.encoderImpls;
        apply();
        EXPECT_EQ(IsAcceleratorAvailable(Type::IntelMedia), c.entriesOn != Sides::None);
        EXPECT_EQ(IsAcceleratorImplListed(Type::IntelMedia), c.listedOn != Sides::None);
        EXPECT_EQ(IsAcceleratorDecoderAvailable(Type::IntelMedia), decoderSide(c.entriesOn));
        EXPECT_EQ(HasAcceleratorDecoders(Type::IntelMedia), decoderSide(c.entriesOn));
        EXPECT_EQ(IsAcceleratorEncoderAvailable(Type::IntelMedia), encoderSide(c.entriesOn));
        EXPECT_EQ(HasAcceleratorEncoders(Type::IntelMedia), encoderSide(c.entriesOn));
        EXPECT_EQ(IsAcceleratorDecoderImplListed(Type::IntelMedia), decoderSide(c.listedOn));
        EXPECT_EQ(IsAcceleratorEncoderImplListed(Type::IntelMedia), encoderSide(c.listedOn));
        // The two kinds of test never consult each other's lists.
        EXPECT_EQ(host.count(Op::GetDecodersForImpl), 3u);
        EXPECT_EQ(host.count(Op::GetDecoderImplNames), 2u);
    }
}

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
        core.implNames[1] = c.implName;
        core.decoderImplNames = c.listed;
        core.encoderImplNames = c.listed;
        core.decoders = {{c.implName, {"d"}}};
        apply();
        EXPECT_EQ(IsAcceleratorDecoderImplListed(Type::IntelMedia), c.found);
        EXPECT_EQ(IsAcceleratorEncoderImplListed(Type::IntelMedia), c.found);
        // The name reaches the factory unchanged, empty or not.
        EXPECT_TRUE(IsAcceleratorDecoderAvailable(Type::IntelMedia));
    }
}

// The host's strings are its own: one shortened from a longer name keeps
// the longer name's bytes beyond its end, in the inline buffer or on the
// heap. Those bytes never take part, for every length the comparison takes
// apart in words, against names with other bytes there and a fresh one.
TEST(NameComparison, IgnoresWhatTheStorageHoldsBeyondTheEnd) {
    // `name` in storage that held `name` followed by `fill`, `total` bytes in all.
    const auto shortened = [](const std::string& name, char fill, std::size_t total) {
        std::string s = name + std::string(total - name.size(), fill);
        s.resize(name.size());
        return s;
    };
    const std::string alphabet = "abcdefghi";
    for (std::size_t size = 0; size <= alphabet.size(); ++size) {
        const std::string name = alphabet.substr(0, size);
        std::string other = name;
        if (size > 0) {
            other.back() = 'X';
        }
        for (const std::size_t total : {std::size_t{15}, std::size_t{40}}) { // inline, heap
            SCOPED_TRACE("name of " + std::to_string(size) + " in " + std::to_string(total));
            const std::string listed = shortened(name, 'Y', total);
            EXPECT_TRUE(sameName(listed, shortened(name, 'Z', total)));
            EXPECT_TRUE(sameName(listed, std::string(name)));
            EXPECT_TRUE(sameName(std::string(name), listed));
            EXPECT_EQ(sameName(listed, shortened(other, 'Y', total)), size == 0);
        }
    }
}

TEST_F(CodecQueries, TypeIsPassedThroughUnchecked) {
    const auto odd = static_cast<Type>(-7);
    core.implNames[-7] = "odd";
    core.encoders["odd"] = {"e"};
    apply();
    EXPECT_TRUE(IsAcceleratorAvailable(odd));
    EXPECT_EQ(journal()[2], "AcceleratorTypeToImplName(-7)");
}

TEST_F(CodecQueries, NullFactoryCountsAsEmptyLists) {
    core.nullFactory = true;
    core.decoderImplNames = {"mfx"};
    core.decoders["mfx"] = {"d"};
    apply();
    EXPECT_FALSE(IsAcceleratorAvailable(Type::IntelMedia));
    EXPECT_FALSE(IsAcceleratorImplListed(Type::IntelMedia));
    // Four tests, each ending at the name: nothing to ask, nothing to release.
    const Lines oneTest = calls::concat({calls::fetchFactory(), {calls::nameOf(kAccelerators[0])}});
    EXPECT_THAT(journal(), ElementsAreArray(calls::concat({oneTest, oneTest, oneTest, oneTest})));
}

// A throw at any host call reaches the caller unchanged, and the factory
// reference taken before it comes back (checked by the fixture).
TEST_F(CodecQueries, HostExceptionsPassThroughAndReleaseTheFactory) {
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
        host.failOn(c.op, HostFailure(simhost::opName(c.op)));
        try {
            c.query(Type::IntelMedia);
            ADD_FAILURE() << "no exception";
        } catch (const HostFailure& e) {
            EXPECT_STREQ(e.what(), simhost::opName(c.op));
        }
        EXPECT_TRUE(host.faultFired());
        EXPECT_EQ(journal().back() == "release(Factory)", c.releasesFactory);
        EXPECT_EQ(host.refCount(simhost::Object::Factory), simhost::kBaselineRefs);
        host.clearFaults();
    }
}

} // namespace
