// The codec-factory queries of the helper module by name, for sweeps that
// run each of them on its own.
#pragma once

#include <vector>

#include "App/AccelerationHelper/CodecFactoryQueries.h"

namespace testsupport {

struct NamedCodecQuery {
    const char* name;
    bool (*query)(Zorvel::App::AccelerationHelper::AcceleratorType);
};

inline const std::vector<NamedCodecQuery>& codecQueries() {
    namespace H = Zorvel::App::AccelerationHelper;
    static const std::vector<NamedCodecQuery> queries = {
        {"IsAcceleratorAvailable", H::IsAcceleratorAvailable},
        {"IsAcceleratorImplListed", H::IsAcceleratorImplListed},
        {"IsAcceleratorDecoderAvailable", H::IsAcceleratorDecoderAvailable},
        {"IsAcceleratorEncoderAvailable", H::IsAcceleratorEncoderAvailable},
        {"IsAcceleratorDecoderImplListed", H::IsAcceleratorDecoderImplListed},
        {"IsAcceleratorEncoderImplListed", H::IsAcceleratorEncoderImplListed},
        {"HasAcceleratorDecoders", H::HasAcceleratorDecoders},
        {"HasAcceleratorEncoders", H::HasAcceleratorEncoders},
    };
    return queries;
}

} // namespace testsupport
