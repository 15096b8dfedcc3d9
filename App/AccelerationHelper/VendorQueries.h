// Questions about one accelerator answered by the host's vendor support
// singletons, NvidiaManager and AMFManager. A singleton that is not
// initialised is logged once at ERROR through glog and makes the answer
// false. Nothing is cached and nothing is caught.
#pragma once

#include "host/IFormatCodecVideo.h"

namespace Zorvel::App::AccelerationHelper {

// NVENC only: NVIDIA acceleration is available but the driver disables it.
bool IsAcceleratorDisabledByDriver(Conf::IFormatCodecVideo::AcceleratorType type);
// NVENC asks NvidiaManager, AMF asks AMFManager; other types are false.
bool IsAcceleratorUpdateNeeded(Conf::IFormatCodecVideo::AcceleratorType type);
// NVENC only: the NVIDIA encoder is unavailable and support can be improved.
bool IsAcceleratorSupportImprovable(Conf::IFormatCodecVideo::AcceleratorType type);

} // namespace Zorvel::App::AccelerationHelper
