// The simulated vendor support singletons.
#include "host/AMFManager.h"
#include "host/NvidiaManager.h"
#include "simhost/src/Recorder.h"

using simhost::Op;
using simhost::detail::amfState;
using simhost::detail::enter;
using simhost::detail::nvidiaState;

NvidiaManager& NvidiaManager::Instance() {
    enter(Op::NvidiaInstance);
    static NvidiaManager instance;
    return instance;
}

bool NvidiaManager::isInitialized() const {
    enter(
        Op::NvidiaIsInitialized, "", [] { return simhost::Names(); },
        [] { return simhost::Result::boolean(nvidiaState().initialized); });
    return nvidiaState().initialized;
}

bool NvidiaManager::AccelerationAvailable() const {
    enter(
        Op::NvidiaAccelerationAvailable, "", [] { return simhost::Names(); },
        [] { return simhost::Result::boolean(nvidiaState().accelerationAvailable); });
    return nvidiaState().accelerationAvailable;
}

bool NvidiaManager::AccelerationDisabledByDriver() const {
    enter(
        Op::NvidiaAccelerationDisabledByDriver, "", [] { return simhost::Names(); },
        [] { return simhost::Result::boolean(nvidiaState().accelerationDisabledByDriver); });
    return nvidiaState().accelerationDisabledByDriver;
}

bool NvidiaManager::EncoderAvailable() const {
    enter(
        Op::NvidiaEncoderAvailable, "", [] { return simhost::Names(); },
        [] { return simhost::Result::boolean(nvidiaState().encoderAvailable); });
    return nvidiaState().encoderAvailable;
}

bool NvidiaManager::SupportCanBeImproved() const {
    enter(
        Op::NvidiaSupportCanBeImproved, "", [] { return simhost::Names(); },
        [] { return simhost::Result::boolean(nvidiaState().supportCanBeImproved); });
    return nvidiaState().supportCanBeImproved;
}

bool NvidiaManager::NeedToUpdate() const {
    enter(
        Op::NvidiaNeedToUpdate, "", [] { return simhost::Names(); },
        [] { return simhost::Result::boolean(nvidiaState().needToUpdate); });
    return nvidiaState().needToUpdate;
}

namespace Zorvel::Proc::AMF {

AMFManager& AMFManager::Instance() {
    enter(Op::AmfInstance);
    static AMFManager instance;
    return instance;
}

bool AMFManager::Initialized() const {
    enter(
        Op::AmfInitialized, "", [] { return simhost::Names(); },
        [] { return simhost::Result::boolean(amfState().initialized); });
    return amfState().initialized;
}

bool AMFManager::NeedsToUpdate() const {
    enter(
        Op::AmfNeedsToUpdate, "", [] { return simhost::Names(); },
        [] { return simhost::Result::boolean(amfState().needsToUpdate); });
    return amfState().needsToUpdate;
}

} // namespace Zorvel::Proc::AMF
