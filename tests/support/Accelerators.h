// The four reported accelerators (Accelerators/Accelerators.h) with the
// implementation names that the tests' and benchmarks' media cores give them.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "Accelerators/Accelerators.h"
#include "host/IFormatCodecVideo.h"

namespace testsupport {

struct Accelerator {
    Zorvel::Conf::IFormatCodecVideo::AcceleratorType type;
    const char* implName;
    const char* prefix;
};

namespace detail {
// In the order of Zorvel::Accelerators::kAll.
inline constexpr std::array<const char*, Zorvel::Accelerators::kAll.size()> kImplNames = {
    "mfx", "nvenc", "nvdec", "amf"};

inline std::vector<Accelerator> accelerators() {
    std::vector<Accelerator> all;
    for (std::size_t i = 0; i < Zorvel::Accelerators::kAll.size(); ++i) {
        const Zorvel::Accelerators::Accelerator& a = Zorvel::Accelerators::kAll[i];
        all.push_back({a.type, kImplNames[i], a.prefix.data()});
    }
    return all;
}
} // namespace detail

inline const std::vector<Accelerator> kAccelerators = detail::accelerators();

} // namespace testsupport
