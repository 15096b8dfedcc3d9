// The four reported accelerators, in reporting order, with the
// implementation names that the tests' and benchmarks' media cores give
// them and the prefix of their two property keys.
#pragma once

#include <vector>

#include "host/IFormatCodecVideo.h"

namespace testsupport {

struct Accelerator {
    Zorvel::Conf::IFormatCodecVideo::AcceleratorType type;
    const char* implName;
    const char* prefix;
};

inline const std::vector<Accelerator> kAccelerators = {
    {Zorvel::Conf::IFormatCodecVideo::IntelMedia, "mfx", "IM_HW"},
    {Zorvel::Conf::IFormatCodecVideo::NvEnc, "nvenc", "NVENC"},
    {Zorvel::Conf::IFormatCodecVideo::NvDec, "nvdec", "NVDEC"},
    {Zorvel::Conf::IFormatCodecVideo::Amf, "amf", "AMF"},
};

} // namespace testsupport
