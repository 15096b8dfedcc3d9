// A million decoder and a million encoder entries for one accelerator: the
// call completes on an ordinary stack, its host calls grow by exactly two
// per entry pair, and its time grows linearly with the lists.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
using simhost::Op;
using Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller;

class LargeInput : public HostTest {
protected:
    AcceleratorsPropertiesFiller filler;

    // n entries on each side of IM_HW ("mfx"), listed, every 1000th decoder
    // refused; the host is quiet so that it keeps no journal of them.
    void equip(std::size_t n) {
        core.decoders.clear();
        core.encoders.clear();
        core.decoderDisabled.clear();
        Names& decoders = core.decoders["mfx"];
        Names& encoders = core.encoders["mfx"];
        decoders.reserve(n);
        encoders.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            decoders.push_back("d" + std::to_string(i));
            encoders.push_back("e" + std::to_string(i));
            if (i % 1000 == 0) {
                core.decoderDisabled.insert({decoders.back(), "mfx"});
            }
        }
        core.decoderImplNames = {"mfx"};
        apply();
        host.setQuiet(true);
    }

    // Seconds of the fastest of `times` calls.
    double fill(Params& params, int times = 1) {
        double best = 1e300;
        for (int i = 0; i < times; ++i) {
            const auto start = std::chrono::steady_clock::now();
            filler.appendParams(params);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        return best;
    }
};

TEST_F(LargeInput, MillionEntriesPerSide) {
    constexpr std::size_t kSmall = 100000;
    constexpr std::size_t kLarge = 1000000;

    equip(1);
    Params params;
    fill(params);
    const std::size_t namesForOne = host.count(Op::AcceleratorTypeToImplName);
    const std::size_t judgedForOne = host.count(Op::IsImplDisabled);

    equip(kSmall);
    const double small = fill(params, 3);

    equip(kLarge);
    const double large = fill(params);
    EXPECT_EQ(params.at("IM_HW_AVAILABLE"), "YES");
    EXPECT_EQ(params.at("IM_HW_ENABLED"), "YES"); // partly enabled
    EXPECT_EQ(host.count(Op::IsImplDisabled), judgedForOne + 2 * (kLarge - 1));
    EXPECT_EQ(host.count(Op::AcceleratorTypeToImplName), namesForOne + 2 * (kLarge - 1));
    EXPECT_EQ(host.count(Op::GetDecodersForImpl), 8u); // no list is asked twice

    // Ten times the entries: about ten times the time, far from the hundred
    // that a quadratic cost would take.
    const double ratio = large / small;
    std::printf("%zu entries per side: %.3f s; %zu: %.3f s; ratio %.1f\n", kSmall, small, kLarge,
                large, ratio);
    EXPECT_LT(ratio, 35.0);
}

} // namespace
