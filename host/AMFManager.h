// The host's AMD AMF support singleton.
#pragma once

#include "host/HostExport.h"

namespace Zorvel::Proc::AMF {

// Code outside the class can only obtain the object by reference from Instance(): copying is
// deleted, and constructor and destructor are private.
class ZORVEL_HOST_API AMFManager {
public:
    static AMFManager& Instance();

    bool Initialized() const;
    bool NeedsToUpdate() const;

    AMFManager(const AMFManager&) = delete;
    AMFManager& operator=(const AMFManager&) = delete;

private:
    AMFManager() = default;
    ~AMFManager() = default;
};

} // namespace Zorvel::Proc::AMF
