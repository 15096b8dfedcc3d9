// The host's state for one benchmark size: each reported accelerator has the
// same number of decoder and encoder entries, half of the implementations
// are listed on the decoder side and half on the encoder side, and one
// decoder entry per accelerator is refused by its policy.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>

#include "host/IFormatCodecVideo.h"
#include "simhost/State.h"

namespace benchsupport {

using Type = Zorvel::Conf::IFormatCodecVideo::AcceleratorType;
using Params = std::map<std::string, std::string>;

// The entry counts per side that the benchmarks cover.
inline constexpr std::array<std::size_t, 5> kSizes{0, 1, 16, 256, 4096};

// What the property map holds when appendParams is called: nothing, or the
// eight keys from an earlier call.
enum class MapState { Empty, Warm };
inline constexpr std::array<MapState, 2> kMapStates{MapState::Empty, MapState::Warm};
inline const char* mapStateName(MapState map) { return map == MapState::Empty ? "empty" : "warm"; }

// Every name and entry fits the small-string buffer, so the host's strings
// cost no allocation of their own.
simhost::MediaCore mediaCore(std::size_t entriesPerSide);

} // namespace benchsupport
