// Allocations of one appendParams call on a quiet host whose lists are empty
// and whose names fit the small-string buffer: the host allocates nothing
// there, so what is counted is the filler's own: the new map nodes and
// nothing else.
#include <gtest/gtest.h>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "support/Allocations.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
namespace allocations = testsupport::allocations;
using Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller;

class AllocationsPerCall : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host.setQuiet(true);
        // Where the replaced operator new does not reach into the plug-in
        // (a DLL on Windows binds its own), nothing it allocates is seen.
        Params probe;
        if (count(probe).allocations == 0) {
            GTEST_SKIP() << "the replaced operator new does not see the plug-in's allocations";
        }
    }

    allocations::Counts count(Params& params) {
        AcceleratorsPropertiesFiller filler;
        allocations::Scope scope;
        filler.appendParams(params);
        return scope.counts();
    }
};

Params theEightKeys(const char* value) {
    Params params;
    for (const Accelerator& a : kAccelerators) {
        params[std::string(a.prefix) + "_AVAILABLE"] = value;
        params[std::string(a.prefix) + "_ENABLED"] = value;
    }
    return params;
}

TEST_F(AllocationsPerCall, OneNodeForEachMissingKeyAndNothingElse) {
    // Longer than the small-string buffer: replacing it must not reallocate.
    const char* const longValue = "a value longer than the small-string buffer";
    Params someKeys = {{"AMF_AVAILABLE", "NO"}, {"IM_HW_ENABLED", longValue}, {"OTHER", "x"}};
    Params withOthers = theEightKeys(longValue);
    withOthers["AAA"] = "kept";
    withOthers["ZZZ"] = "kept";

    const struct {
        const char* what;
        Params params;
        std::size_t allocations;
    } cases[] = {
        {"empty map", {}, 8},
        {"the eight keys from an earlier call", theEightKeys("NO"), 0},
        {"the eight keys with long values, among other keys", withOthers, 0},
        {"two of the eight keys and another", someKeys, 6},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        const allocations::Counts counted = count(c.params);
        EXPECT_EQ(counted.allocations, c.allocations);
        // Every allocation is a node that stays in the map.
        EXPECT_EQ(counted.deallocations, 0u);
    }
}

TEST_F(AllocationsPerCall, SecondCallOnTheSameMapAllocatesNothing) {
    Params params;
    EXPECT_EQ(count(params).allocations, 8u);
    EXPECT_EQ(count(params).allocations, 0u);
    EXPECT_EQ(count(params).allocations, 0u);
}

// The count reaches into the host as well: lists that the host returns are
// counted, so the zero above holds for host and filler together.
TEST_F(AllocationsPerCall, ListsThatTheHostReturnsAreCounted) {
    for (const Accelerator& a : kAccelerators) {
        core.decoders[a.implName] = {"d"};
    }
    apply();
    Params params = theEightKeys("NO");
    // Each accelerator's decoder list is returned twice: once to the
    // availability query and once to the policy query.
    EXPECT_EQ(count(params).allocations, 2 * kAccelerators.size());
}

} // namespace
