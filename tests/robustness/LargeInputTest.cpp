// A million decoder and a million encoder entries for one accelerator: the
// call completes on an ordinary stack and its host calls grow by exactly two
// per entry pair. Time per entry is measured by the benchmarks.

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
};

TEST_F(LargeInput, MillionEntriesPerSide) {
    constexpr std::size_t kSmall = 100000;
    constexpr std::size_t kLarge = 1000000;

    equip(1);
    Params params;
    filler.appendParams(params);
    const std::size_t namesForOne = host.count(Op::AcceleratorTypeToImplName);
    const std::size_t judgedForOne = host.count(Op::IsImplDisabled);

    // The same slope at both sizes: cost in host calls is linear.
    for (const std::size_t n : {kSmall, kLarge}) {
        SCOPED_TRACE(n);
        equip(n);
        filler.appendParams(params);
        EXPECT_EQ(params.at("IM_HW_AVAILABLE"), "YES");
        EXPECT_EQ(params.at("IM_HW_ENABLED"), "YES"); // partly enabled
        EXPECT_EQ(host.count(Op::IsImplDisabled), judgedForOne + 2 * (n - 1));
        EXPECT_EQ(host.count(Op::AcceleratorTypeToImplName), namesForOne + 2 * (n - 1));
        EXPECT_EQ(host.count(Op::GetDecodersForImpl), 8u); // no list is asked twice
    }
}

} // namespace
