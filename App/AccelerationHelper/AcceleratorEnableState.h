// How many of an accelerator's decoders and encoders the media core's
// policies permit.
#pragma once

#include <cstdint>

namespace Zorvel::App::AccelerationHelper {

enum class AcceleratorEnableState : std::int32_t {
    NotEnabled = 0,    // no entry at all, or no entry permitted
    PartlyEnabled = 1, // some entries permitted, some not
    FullyEnabled = 2,  // every entry of both sides permitted
};

} // namespace Zorvel::App::AccelerationHelper
