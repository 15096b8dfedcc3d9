// An allocation failure at every allocation of a recording: std::bad_alloc
// reaches the caller, and neither a block nor a host reference is left held.
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "Diagnostics/HostProfileRecorder/HostProfileRecorder.h"
#include "support/Allocations.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;

class RecorderAllocationTest : public HostTest {};

TEST_F(RecorderAllocationTest, FailureAtEveryAllocationLeavesNothingHeld) {
#ifdef _WIN32
    GTEST_SKIP() << "a replaced operator new of the test program does not reach the "
                    "allocations made inside the recorder and host DLLs";
#endif
    core.decoderImplNames = {"mfx"};
    core.decoders["mfx"] = {"h264_mfx", "hevc_mfx"};
    core.encoders["nvenc"] = {"h264_nvenc"};
    core.encoderDisabled = {{"h264_nvenc", "nvenc"}};
    core.implNames[4] = "caf\xff"; // a recording that is not exact allocates its sentences
    apply();
    // Quiet: the host allocates nothing of its own that outlives a call.
    host.setQuiet(true);
    std::size_t k = 1;
    for (;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        bool badAlloc = false;
        bool failed = false;
        std::ptrdiff_t live = 0;
        {
            allocations::Scope scope;
            allocations::failAt(k);
            try {
                const auto recording = Zorvel::Diagnostics::RecordHostProfile();
                static_cast<void>(recording);
            } catch (const std::bad_alloc&) {
                badAlloc = true;
            }
            failed = allocations::failed();
            allocations::failAt(0);
            live = scope.counts().live();
        }
        EXPECT_EQ(badAlloc, failed) << "bad_alloc was swallowed";
        EXPECT_EQ(live, 0) << "blocks left held";
        expectBaselineRefs(host);
        if (!failed || HasFailure() || k > 100000) {
            break;
        }
    }
    EXPECT_GT(k, 50U);
    std::printf("%zu allocations of one recording failed in turn\n", k - 1);
}

} // namespace
