// The simulated host's own guarantees that the other tests rely on: every
// operation named once, and faults that either fire or are refused.
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "host/CoreManager.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
using simhost::Op;

// Journals and traces tell calls apart by these names.
TEST(SimHostOps, EveryOperationHasANameOfItsOwn) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < simhost::kOpCount; ++i) {
        const Op op = static_cast<Op>(i);
        SCOPED_TRACE(simhost::opName(op));
        EXPECT_TRUE(names.insert(simhost::opName(op)).second);
    }
}

// A quiet host checks no faults, so arming one there would be a fault that
// silently never fires: both orders are refused.
TEST_F(HostTest, FaultsAndQuietDoNotMix) {
    host.setQuiet(true);
    EXPECT_THROW(host.failAt(1, HostFailure("at")), std::logic_error);
    EXPECT_THROW(host.failOn(Op::GetCodecFactory, HostFailure("on")), std::logic_error);
    host.setQuiet(false);

    host.failOn(Op::GetCodecFactory, HostFailure("on"));
    EXPECT_THROW(host.setQuiet(true), std::logic_error);
    EXPECT_THROW(Zorvel::Core::CoreManager::Instance().GetCodecFactory(), HostFailure);
    EXPECT_TRUE(host.faultFired());
    host.setQuiet(true); // the fault has fired: nothing armed any more
    host.setQuiet(false);
}

} // namespace
