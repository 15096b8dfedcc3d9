// A media-core policy that decides whether a decoder or encoder entry may
// use an implementation.
#pragma once

#include <string>

#include "host/IRefCountable.h"

namespace Zorvel::Proc {

class ZORVEL_HOST_API IPolicyEx : public IRefCountable {
public:
    // True when the policy does not let `entry` use `implName`. Neither
    // argument may be kept beyond the call.
    virtual bool IsImplDisabled(const std::string& entry, const std::string& implName) = 0;
    ~IPolicyEx() override;
};

} // namespace Zorvel::Proc
