// The reported accelerators (Accelerators/Accelerators.h) as the program
// uses them: each key's prefix and the host's number for it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Accelerators/Accelerators.h"

namespace accelprops {

struct Accelerator {
    std::string_view prefix; // of the property keys, e.g. "NVENC"
    std::int32_t value;      // the host's accelerator number
};

namespace detail {
constexpr std::array<Accelerator, Zorvel::Accelerators::kAll.size()> fromTable() {
    std::array<Accelerator, Zorvel::Accelerators::kAll.size()> all{};
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = {Zorvel::Accelerators::kAll[i].prefix, Zorvel::Accelerators::kAll[i].type};
    }
    return all;
}
} // namespace detail

inline constexpr std::array<Accelerator, Zorvel::Accelerators::kAll.size()> kAccelerators =
    detail::fromTable();

inline std::string availableKey(const Accelerator& a) {
    return std::string(a.prefix) + "_AVAILABLE";
}
inline std::string enabledKey(const Accelerator& a) { return std::string(a.prefix) + "_ENABLED"; }

// The filler's keys, two per accelerator.
inline constexpr std::size_t kKeys = 2 * kAccelerators.size();

// The filler's keys in the map's order (sorted): the order in which every
// format lists them.
inline const std::array<std::string, kKeys>& keysInMapOrder() {
    static const std::array<std::string, kKeys> keys = [] {
        std::array<std::string, kKeys> all;
        std::size_t i = 0;
        for (const Accelerator& a : kAccelerators) {
            all[i++] = availableKey(a);
            all[i++] = enabledKey(a);
        }
        std::sort(all.begin(), all.end());
        return all;
    }();
    return keys;
}

// Whether `key` is one of the filler's.
inline bool isFillerKey(std::string_view key) {
    const auto& keys = keysInMapOrder();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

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
