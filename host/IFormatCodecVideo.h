// The host's enumeration of hardware video accelerators and the function
// that maps an accelerator to the implementation name under which the codec
// factory files its decoders and encoders.
#pragma once

#include <cstdint>
#include <string>

#include "host/HostExport.h"

namespace Zorvel::Conf {

class IFormatCodecVideo {
public:
    // Passed by value as a 32-bit number. The host defines further values;
    // the fixed underlying type keeps every one of them representable.
    enum AcceleratorType : std::int32_t {
        NvEnc = 0,      // NVIDIA encoding (NVENC)
        IntelMedia = 1, // Intel Media hardware
        Amf = 3,        // AMD AMF
        NvDec = 4,      // NVIDIA decoding (NVDEC)
    };
};

ZORVEL_HOST_API std::string AcceleratorTypeToImplName(IFormatCodecVideo::AcceleratorType type);

} // namespace Zorvel::Conf
