// The four accelerators whose properties the filler reports, in its order,
// with the prefix of their two property keys: the one table of them for the
// demo, the host profile recorder and the tests.
#pragma once

#include <array>
#include <string_view>

#include "host/IFormatCodecVideo.h"

namespace Zorvel::Accelerators {

struct Accelerator {
    Conf::IFormatCodecVideo::AcceleratorType type;
    std::string_view prefix; // of the property keys, e.g. "NVENC"; a NUL-terminated literal
};

inline constexpr std::array<Accelerator, 4> kAll{{
    {Conf::IFormatCodecVideo::IntelMedia, "IM_HW"},
    {Conf::IFormatCodecVideo::NvEnc, "NVENC"},
    {Conf::IFormatCodecVideo::NvDec, "NVDEC"},
    {Conf::IFormatCodecVideo::Amf, "AMF"},
}};

} // namespace Zorvel::Accelerators
