// The host's NVIDIA support singleton.
#pragma once

#include "host/HostExport.h"

// The support flags are read through the one reference Instance() gives; with copying deleted and
// constructor and destructor private, callers can neither make nor destroy an object.
class ZORVEL_HOST_API NvidiaManager {
public:
    static NvidiaManager& Instance();

    bool isInitialized() const;
    bool AccelerationAvailable() const;
    bool AccelerationDisabledByDriver() const;
    bool EncoderAvailable() const;
    bool SupportCanBeImproved() const;
    bool NeedToUpdate() const;

    NvidiaManager(const NvidiaManager&) = delete;
    NvidiaManager& operator=(const NvidiaManager&) = delete;

private:
    NvidiaManager() = default;
    ~NvidiaManager() = default;
};
