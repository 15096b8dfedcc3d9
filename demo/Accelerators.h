// The four accelerators that the filler reports, in its order: the one
// table of them that every part of the program uses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace accelprops {

struct Accelerator {
    std::string_view prefix; // of the property keys, e.g. "NVENC"
    std::int32_t value;      // the host's accelerator number
};

inline constexpr std::array<Accelerator, 4> kAccelerators{{
    {"IM_HW", 1},
    {"NVENC", 0},
    {"NVDEC", 4},
    {"AMF", 3},
}};

inline std::string availableKey(const Accelerator& a) {
    return std::string(a.prefix) + "_AVAILABLE";
}
inline std::string enabledKey(const Accelerator& a) { return std::string(a.prefix) + "_ENABLED"; }

// The names a profile may give them: "IM_HW or 1, NVENC or 0, NVDEC or 4, AMF or 3".
inline std::string knownAccelerators() {
    std::string known;
    for (const Accelerator& a : kAccelerators) {
        known += known.empty() ? "" : ", ";
        known += std::string(a.prefix) + " or " + std::to_string(a.value);
    }
    return known;
}

} // namespace accelprops
