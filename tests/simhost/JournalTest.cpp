// The journal keeps a run's calls in order whatever their repetitions, each
// with its fault position, in memory that follows the distinct calls.
#include <array>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "host/CoreManager.h"
#include "host/ICodecFactory.h"
#include "host/IRefCountable.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
using ::testing::ElementsAreArray;

class JournalTest : public HostTest {
protected:
    // Makes one host call per letter: 'a', 'b', 'c' ask for the name of
    // accelerator value 0, 1, 2; 'r' takes a reference to the factory and
    // gives it back. Returns the journal lines expected.
    Lines make(const std::string& letters) {
        const auto factory = Zorvel::Core::CoreManager::Instance().GetCodecFactory();
        newJournal();
        Lines expected;
        for (const char letter : letters) {
            if (letter == 'r') {
                Zorvel::intrusive_ptr_add_ref(factory.get());
                Zorvel::intrusive_ptr_release(factory.get());
                expected.emplace_back("add_ref(Factory)");
                expected.emplace_back("release(Factory)");
            } else {
                Zorvel::Conf::AcceleratorTypeToImplName(static_cast<Type>(letter - 'a'));
                expected.push_back("AcceleratorTypeToImplName(" + std::to_string(letter - 'a') +
                                   ")");
            }
        }
        expected.emplace_back("release(Factory)"); // the factory, once this returns
        return expected;
    }

    // The calls in order, with positions counted from 1 past the releases.
    void expectJournal(const Lines& expected) {
        const std::vector<simhost::Call> calls = host.journal();
        ASSERT_THAT(host.journalText(), ElementsAreArray(expected));
        std::size_t position = 0;
        for (const simhost::Call& call : calls) {
            EXPECT_EQ(call.position, call.op == simhost::Op::Release ? 0 : ++position)
                << call.text();
        }
    }
};

// A journal keeps its first calls as they come and, past a few thousand,
// each distinct call once: each sequence runs alone, after enough calls
// that the journal holds them once each, and across that point.
TEST_F(JournalTest, RepetitionsComeBackInOrderWithTheirPositions) {
    const std::array<std::string, 3> prefixes{"", std::string(4090, 'c'), std::string(5000, 'c')};
    for (const std::string& prefix : prefixes) {
        for (const char* letters :
             {"", "a", "aa", "aaaa", "ab", "abab", "ababa", "aabab", "abba", "abcabc", "aaab",
              "ababb", "abaab", "rrr", "arar", "ararr", "aabbaabb", "abacabac", "aaabababbbcc"}) {
            SCOPED_TRACE(std::to_string(prefix.size()) + " calls, then " + letters);
            expectJournal(make(prefix + letters));
        }
    }
    // And any sequence of three calls and a reference taken and given back.
    std::mt19937 random(22);
    for (int round = 0; round < 300; ++round) {
        std::string letters;
        const auto length = std::uniform_int_distribution<int>(1, 40)(random);
        for (int i = 0; i < length; ++i) {
            letters += "aabbcr"[std::uniform_int_distribution<int>(0, 5)(random)];
        }
        const std::string& prefix = prefixes[static_cast<std::size_t>(round) % prefixes.size()];
        SCOPED_TRACE(std::to_string(prefix.size()) + " calls, then " + letters);
        expectJournal(make(prefix + letters));
    }
}

TEST_F(JournalTest, MemoryFollowsTheDistinctCalls) {
    const auto distinctAfter = [&](const std::string& unit, int times) {
        std::string letters;
        for (int i = 0; i < times; ++i) {
            letters += unit;
        }
        make(letters);
        simhost::Journal journal = host.takeJournal();
        EXPECT_EQ(journal.size(), letters.size() + 1);
        return journal.distinctCalls();
    };
    // One distinct call more: the factory's release.
    EXPECT_EQ(distinctAfter("a", 10), 2u);
    EXPECT_EQ(distinctAfter("a", 100000), 2u);
    EXPECT_EQ(distinctAfter("ab", 100000), 3u);
    EXPECT_EQ(distinctAfter("abc", 10), 4u);
}

// A fault inside a repetition ends it at the position armed: the call
// thrown is a call of its own, in a journal of calls kept as they come and
// in one that keeps each distinct call once.
TEST_F(JournalTest, AThrowInARepetitionStandsAtItsPosition) {
    for (const int calls : {2000, 10000}) {
        SCOPED_TRACE(calls);
        newJournal();
        const int thrown = calls / 2;
        host.failAt(static_cast<std::size_t>(thrown) + 1, HostFailure("in a run"));
        Lines expected;
        for (int i = 0; i < calls; ++i) {
            const bool a = i % 2 == 0;
            try {
                Zorvel::Conf::AcceleratorTypeToImplName(a ? Type::NvEnc : Type::IntelMedia);
            } catch (const HostFailure&) {
                EXPECT_EQ(i, thrown);
            }
            expected.push_back(a ? "AcceleratorTypeToImplName(0) -> \"nvenc\""
                                 : "AcceleratorTypeToImplName(1) -> \"mfx\"");
        }
        expected[static_cast<std::size_t>(thrown)] = "AcceleratorTypeToImplName(0) -> threw";
        Lines answers;
        for (const simhost::Call& call : host.journal()) {
            answers.push_back(call.answerText());
            EXPECT_EQ(call.position, answers.size());
        }
        EXPECT_THAT(answers, ElementsAreArray(expected));
        EXPECT_EQ(host.takeJournal().distinctCalls(), 3u);
    }
}

// A name longer than a quarter of a chunk of the journal's pool is held in a
// chunk of its own: the short names pooled after it go on filling the
// current chunk, and write nothing over it.
TEST_F(JournalTest, ALongNameKeepsItsBytesAmongShortOnes) {
    const std::string shortName(1000, 'a');
    const std::string longName(300000, 'b');
    core.implNames = {{0, shortName}, {1, longName}, {2, "c"}};
    apply();
    for (const int value : {0, 1, 2, 1}) {
        EXPECT_EQ(Zorvel::Conf::AcceleratorTypeToImplName(static_cast<Type>(value)),
                  core.implNames[value]);
    }
    const std::vector<simhost::Call> calls = host.journal();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].names, Lines{shortName});
    EXPECT_EQ(calls[1].names, Lines{longName});
    EXPECT_EQ(calls[2].names, Lines{"c"});
    EXPECT_EQ(calls[3].names, Lines{longName});
}

} // namespace
