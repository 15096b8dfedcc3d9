// The media core's codec factory: which implementations it knows and which
// decoders and encoders it holds for each of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/IRefCountable.h"

namespace Zorvel::Proc {

class ZORVEL_HOST_API ICodecFactory : public IRefCountable {
public:
    // The argument selects a set of implementations; its meaning is the
    // host's. The plug-in passes 0.
    virtual std::vector<std::string> GetDecoderImplNames(std::int32_t selector) = 0;
    virtual std::vector<std::string> GetEncoderImplNames(std::int32_t selector) = 0;
    // One entry per decoder or encoder filed under the implementation name.
    virtual std::vector<std::string> GetDecodersForImpl(const std::string& implName) = 0;
    virtual std::vector<std::string> GetEncodersForImpl(const std::string& implName) = 0;
    ~ICodecFactory() override;
};

} // namespace Zorvel::Proc
