// Tests of the vendor queries answered by the NVIDIA and AMF support singletons.
#include <functional>

#include <gmock/gmock.h>

#include "App/AccelerationHelper/VendorQueries.h"
#include "support/HostTest.h"
#include "support/LogCapture.h"

namespace {

using namespace testsupport;
using namespace Zorvel::App::AccelerationHelper;
using simhost::Op;
using ::testing::ElementsAreArray;

class VendorQueries : public HostTest {
protected:
    LogCapture log;

    // Every answer that could make a query true is true, so a query's
    // result shows how far it got.
    void setSingletons(bool nvidiaInitialized, bool amfInitialized) {
        simhost::Nvidia nvidia;
        nvidia.initialized = nvidiaInitialized;
        nvidia.accelerationAvailable = true;
        nvidia.accelerationDisabledByDriver = true;
        nvidia.encoderAvailable = false;
        nvidia.supportCanBeImproved = true;
        nvidia.needToUpdate = true;
        host.setNvidia(nvidia);
        simhost::Amf amf;
        amf.initialized = amfInitialized;
        amf.needsToUpdate = true;
        host.setAmf(amf);
        host.clearJournal();
        log.take();
    }
};

LogRecord error(int line, const char* text) {
    return {google::GLOG_ERROR, "AccelerationHelper", "AccelerationHelper", line, text};
}

// The singleton states a row is checked with.
const std::vector<bool> kDown = {false};
const std::vector<bool> kUp = {true};
const std::vector<bool> kEither = {false, true};

const Lines kNvidiaUninitialised = {"NvidiaManager::Instance()", "NvidiaManager::isInitialized()"};

// Each row holds for every listed type; rows that do not depend on a
// singleton are checked with it both initialised and not.
TEST_F(VendorQueries, AnswersRecordsAndSingletonCalls) {
    const struct {
        const char* query;
        std::function<bool(Type)> run;
        std::vector<Type> types;
        std::vector<bool> nvidiaInitialized, amfInitialized; // kDown, kUp or kEither
        bool answer;
        std::vector<LogRecord> records;
        Lines calls;
    } cases[] = {
        {"DisabledByDriver",
         IsAcceleratorDisabledByDriver,
         {Type::NvEnc, Type::IntelMedia, Type::Amf, Type::NvDec},
         kDown,
         kEither,
         false,
         {error(121, "NvidiaManager is not initialized.")},
         kNvidiaUninitialised},
        {"DisabledByDriver",
         IsAcceleratorDisabledByDriver,
         {Type::NvEnc},
         kUp,
         kEither,
         true,
         {},
         {"NvidiaManager::Instance()", "NvidiaManager::isInitialized()",
          "NvidiaManager::AccelerationAvailable()",
          "NvidiaManager::AccelerationDisabledByDriver()"}},
        {"DisabledByDriver",
         IsAcceleratorDisabledByDriver,
         {Type::IntelMedia, Type::Amf, Type::NvDec},
         kUp,
         kEither,
         false,
         {},
         kNvidiaUninitialised},
        {"SupportImprovable",
         IsAcceleratorSupportImprovable,
         {Type::NvEnc, Type::IntelMedia, Type::Amf, Type::NvDec},
         kDown,
         kEither,
         false,
         {error(77, "NvidiaManager is not initialized.")},
         kNvidiaUninitialised},
        {"SupportImprovable",
         IsAcceleratorSupportImprovable,
         {Type::NvEnc},
         kUp,
         kEither,
         true,
         {},
         {"NvidiaManager::Instance()", "NvidiaManager::isInitialized()",
          "NvidiaManager::EncoderAvailable()", "NvidiaManager::SupportCanBeImproved()"}},
        {"SupportImprovable",
         IsAcceleratorSupportImprovable,
         {Type::IntelMedia, Type::Amf, Type::NvDec},
         kUp,
         kEither,
         false,
         {},
         kNvidiaUninitialised},
        {"UpdateNeeded",
         IsAcceleratorUpdateNeeded,
         {Type::NvEnc},
         kDown,
         kEither,
         false,
         {error(106, "NvidiaManager not initialized.")},
         kNvidiaUninitialised},
        {"UpdateNeeded",
         IsAcceleratorUpdateNeeded,
         {Type::NvEnc},
         kUp,
         kEither,
         true,
         {},
         {"NvidiaManager::Instance()", "NvidiaManager::isInitialized()",
          "NvidiaManager::NeedToUpdate()"}},
        {"UpdateNeeded",
         IsAcceleratorUpdateNeeded,
         {Type::Amf},
         kEither,
         kDown,
         false,
         {error(95, "AMFManager not initialized.")},
         {"AMFManager::Instance()", "AMFManager::Initialized()"}},
        {"UpdateNeeded",
         IsAcceleratorUpdateNeeded,
         {Type::Amf},
         kEither,
         kUp,
         true,
         {},
         {"AMFManager::Instance()", "AMFManager::Initialized()", "AMFManager::Instance()",
          "AMFManager::NeedsToUpdate()"}},
        {"UpdateNeeded",
         IsAcceleratorUpdateNeeded,
         {Type::IntelMedia, Type::NvDec},
         kEither,
         kEither,
         false,
         {},
         {}},
    };
    for (const auto& c : cases) {
        for (Type type : c.types) {
            for (bool nvidia : c.nvidiaInitialized) {
                for (bool amf : c.amfInitialized) {
                    SCOPED_TRACE(std::string(c.query) + " type " +
                                 std::to_string(static_cast<int>(type)) + " nvidia " +
                                 (nvidia ? "up" : "down") + " amf " + (amf ? "up" : "down"));
                    setSingletons(nvidia, amf);
                    EXPECT_EQ(c.run(type), c.answer);
                    EXPECT_THAT(log.take(), ElementsAreArray(c.records));
                    EXPECT_THAT(journal(), ElementsAreArray(c.calls));
                }
            }
        }
    }
}

// The NVIDIA singleton's answers in a case (accelerationDisabledByDriver is
// always true), what the two queries answer, and whether each asked its
// second question; a row reads as the singleton's answers, then the
// expectations.
struct NvidiaCase {
    const char* what;
    simhost::Nvidia nvidia;
    bool disabledByDriver = false;
    bool supportImprovable = false;
    std::size_t secondQuestions = 0;

    explicit NvidiaCase(const char* description) : what(description) {
        nvidia.accelerationDisabledByDriver = true;
    }
    NvidiaCase accelerationAvailable() const {
        return with(&simhost::Nvidia::accelerationAvailable);
    }
    NvidiaCase encoderAvailable() const { return with(&simhost::Nvidia::encoderAvailable); }
    NvidiaCase supportCanBeImproved() const { return with(&simhost::Nvidia::supportCanBeImproved); }
    NvidiaCase answersDisabledByDriver() const {
        NvidiaCase c = *this;
        c.disabledByDriver = true;
        return c;
    }
    NvidiaCase answersSupportImprovable() const {
        NvidiaCase c = *this;
        c.supportImprovable = true;
        return c;
    }
    NvidiaCase asksSecondQuestions() const {
        NvidiaCase c = *this;
        c.secondQuestions = 1;
        return c;
    }

private:
    NvidiaCase with(bool simhost::Nvidia::*answer) const {
        NvidiaCase c = *this;
        c.nvidia.*answer = true;
        return c;
    }
};

TEST_F(VendorQueries, SecondQuestionIsAskedOnlyWhenItCanMatter) {
    const NvidiaCase cases[] = {
        NvidiaCase("no acceleration").encoderAvailable().supportCanBeImproved(),
        NvidiaCase("acceleration, no encoder, not improvable")
            .accelerationAvailable()
            .answersDisabledByDriver()
            .asksSecondQuestions(),
        NvidiaCase("acceleration, no encoder, improvable")
            .accelerationAvailable()
            .supportCanBeImproved()
            .answersDisabledByDriver()
            .answersSupportImprovable()
            .asksSecondQuestions(),
    };
    for (const NvidiaCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.setNvidia(c.nvidia);
        host.resetCounts();
        EXPECT_EQ(IsAcceleratorDisabledByDriver(Type::NvEnc), c.disabledByDriver);
        EXPECT_EQ(IsAcceleratorSupportImprovable(Type::NvEnc), c.supportImprovable);
        EXPECT_EQ(host.count(Op::NvidiaAccelerationDisabledByDriver), c.secondQuestions);
        EXPECT_EQ(host.count(Op::NvidiaSupportCanBeImproved), c.secondQuestions);
    }
    EXPECT_TRUE(log.take().empty());
}

TEST_F(VendorQueries, SingletonExceptionsReachTheCaller) {
    const struct {
        Op op;
        std::function<bool(Type)> run;
        Type type;
    } cases[] = {
        {Op::NvidiaInstance, IsAcceleratorDisabledByDriver, Type::NvEnc},
        {Op::NvidiaIsInitialized, IsAcceleratorSupportImprovable, Type::IntelMedia},
        {Op::NvidiaAccelerationAvailable, IsAcceleratorDisabledByDriver, Type::NvEnc},
        {Op::NvidiaSupportCanBeImproved, IsAcceleratorSupportImprovable, Type::NvEnc},
        {Op::NvidiaNeedToUpdate, IsAcceleratorUpdateNeeded, Type::NvEnc},
        {Op::AmfInitialized, IsAcceleratorUpdateNeeded, Type::Amf},
        {Op::AmfInstance, IsAcceleratorUpdateNeeded, Type::Amf},
    };
    simhost::Nvidia nvidia;
    nvidia.accelerationAvailable = true;
    nvidia.supportCanBeImproved = true;
    host.setNvidia(nvidia);
    for (const auto& c : cases) {
        SCOPED_TRACE(simhost::opName(c.op));
        host.failOn(c.op, HostFailure(simhost::opName(c.op)));
        try {
            c.run(c.type);
            ADD_FAILURE() << "no exception";
        } catch (const HostFailure& e) {
            EXPECT_STREQ(e.what(), simhost::opName(c.op));
        }
        host.clearFaults();
    }
    EXPECT_TRUE(log.take().empty());
}

} // namespace
