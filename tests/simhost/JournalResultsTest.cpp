// The simulated host's journal records what each call answered.
#include <string>

#include <gmock/gmock.h>

#include "host/CoreManager.h"
#include "host/ICodecFactory.h"
#include "host/IPolicyEx.h"
#include "host/NvidiaManager.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
using simhost::AnswerKind;
using simhost::Op;
using ::testing::ElementsAreArray;

// Extends the HostTest fixture with a second view of the journal: the inherited journal() gives
// the bare calls, answers() the same calls with what the host answered.
class JournalResults : public HostTest {
protected:
    Lines answers() const {
        Lines lines;
        for (const simhost::Call& call : host.journal()) {
            lines.push_back(call.answerText());
        }
        return lines;
    }
};

TEST_F(JournalResults, EveryAnswerOfTheMediaCoreStandsAfterItsCall) {
    // Only the decoder names are filled in. The encoder name list and the decoder entries for
    // nvenc stay unset, so the journal also shows how empty answers are written: [] for a list of
    // names, 0 entries for a list of codecs.
    core.decoderImplNames = {"software", "mfx"};
    core.encoders["nvenc"] = {"h264_nvenc", "hevc_nvenc", "av1_nvenc"};
    core.encoderDisabled = {{"h264_nvenc", "nvenc"}};
    core.nullDecoderPolicy = true;
    apply();
    {
        // The inner scope makes the smart pointers give their references back before the journal
        // is read. Locals die in reverse order, so EncoderPolicy is released ahead of Factory, and
        // the null decoder policy leaves no release line.
        auto& manager = Zorvel::Core::CoreManager::Instance();
        const auto factory = manager.GetCodecFactory();
        const auto encoder = manager.GetEncoderPolicy();
        const auto decoder = manager.GetDecoderPolicy();
        EXPECT_EQ(decoder, nullptr);
        factory->GetDecoderImplNames(0);
        factory->GetEncoderImplNames(0);
        factory->GetEncodersForImpl("nvenc");
        factory->GetDecodersForImpl("nvenc");
        Zorvel::Conf::AcceleratorTypeToImplName(Type::NvEnc);
        Zorvel::Conf::AcceleratorTypeToImplName(static_cast<Type>(2)); // no name: the empty string
        // The pair in encoderDisabled matches this entry and not the next one, which gives one
        // true and one false under the same implementation name.
        encoder->IsImplDisabled("h264_nvenc", "nvenc");
        encoder->IsImplDisabled("hevc_nvenc", "nvenc");
        NvidiaManager::Instance().isInitialized();
    }
    EXPECT_THAT(answers(), ElementsAreArray(Lines{
                               "CoreManager::Instance()",
                               "CoreManager::GetCodecFactory() -> Factory",
                               "CoreManager::GetEncoderPolicy() -> EncoderPolicy",
                               "CoreManager::GetDecoderPolicy() -> null",
                               "Factory.GetDecoderImplNames(0) -> [\"software\", \"mfx\"]",
                               "Factory.GetEncoderImplNames(0) -> []",
                               "Factory.GetEncodersForImpl(\"nvenc\") -> 3 entries",
                               "Factory.GetDecodersForImpl(\"nvenc\") -> 0 entries",
                               "AcceleratorTypeToImplName(0) -> \"nvenc\"",
                               "AcceleratorTypeToImplName(2) -> \"\"",
                               "EncoderPolicy.IsImplDisabled(\"h264_nvenc\", \"nvenc\") -> true",
                               "EncoderPolicy.IsImplDisabled(\"hevc_nvenc\", \"nvenc\") -> false",
                               "NvidiaManager::Instance()",
                               "NvidiaManager::isInitialized() -> true",
                               "release(EncoderPolicy)",
                               "release(Factory)",
                           }));
    // The text of a call, and its equality, leave the answer out.
    const std::vector<simhost::Call> calls = host.journal();
    // Index 6 is the seventh line above, the request answered with the three nvenc encoders. Its
    // text ends at the closing parenthesis, and the answer is held apart in kind and count.
    EXPECT_EQ(calls[6].text(), "Factory.GetEncodersForImpl(\"nvenc\")");
    EXPECT_EQ(calls[6].kind, AnswerKind::Entries);
    EXPECT_EQ(calls[6].count, 3u);
    // Only kind and count differ between the copy and the recorded call, so the comparison fails
    // if either one starts to take part in equality.
    simhost::Call unanswered = calls[6];
    unanswered.kind = AnswerKind::None;
    unanswered.count = 0;
    EXPECT_EQ(unanswered, calls[6]);
}

TEST_F(JournalResults, ACallTheHostThrowsFromIsRecordedAsThrown) {
    core.nullFactory = true;
    apply();
    // Armed after apply(), which hands over the core with the null factory and clears the journal.
    // The fault is tied to the operation, so the two calls made before GetEncoderPolicy pass
    // untouched.
    host.failOn(Op::GetEncoderPolicy, HostFailure("locked"));
    auto& manager = Zorvel::Core::CoreManager::Instance();
    EXPECT_EQ(manager.GetCodecFactory(), nullptr);
    EXPECT_THROW(manager.GetEncoderPolicy(), HostFailure);
    EXPECT_THAT(answers(), ElementsAreArray(Lines{
                               "CoreManager::Instance()",
                               "CoreManager::GetCodecFactory() -> null",
                               "CoreManager::GetEncoderPolicy() -> threw",
                           }));
}

TEST_F(JournalResults, AQuietHostRecordsNothing) {
    // Quiet mode stops the journal but not the counters: the one call made here is missing from
    // the journal and still counted.
    host.setQuiet(true);
    Zorvel::Conf::AcceleratorTypeToImplName(Type::NvEnc);
    host.setQuiet(false);
    EXPECT_TRUE(host.journal().empty());
    EXPECT_EQ(host.count(Op::AcceleratorTypeToImplName), 1u);
}

// A name in a call's text reads byte for byte: every byte outside plain
// printable ASCII is escaped where it stands, between runs kept whole.
TEST(JournalQuoting, EachByteOutsidePlainAsciiIsEscapedInPlace) {
    using namespace std::string_literals;
    const std::string run(300, 'n');
    const struct {
        std::string name;
        std::string quoted;
    } cases[] = {
        {"", R"("")"},
        {"h264_nvenc", R"("h264_nvenc")"},
        {R"(a "b" \c\)", R"("a \"b\" \\c\\")"},
        {"\0\x1f ~\x7f"s, R"("\x00\x1f ~\x7f")"},
        {"\x80\xff"s + "end", R"("\x80\xffend")"},
        {run + "\n" + run + "\t", "\"" + run + R"(\x0a)" + run + R"(\x09")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(simhost::quoted(c.name), c.quoted) << c.quoted;
    }
}

} // namespace
