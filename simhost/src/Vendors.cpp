// The simulated vendor support singletons.
#include "host/AMFManager.h"
#include "host/NvidiaManager.h"
#include "simhost/src/Recorder.h"

using simhost::Op;
using simhost::detail::amfState;
using simhost::detail::enter;
using simhost::detail::nvidiaState;

// Answers the plug-in's vendor support questions from flags set beforehand through the host,
// recording each call first. A query reads its flag twice, once for the journaled answer and once
// for the return value, and the two agree only because the flags stay unchanged while calls run.
// When an armed fault is due, the recording step throws and the caller gets no answer.
NvidiaManager& NvidiaManager::Instance() {
    // Recorded ahead of the static, so each call counts and not just the one that constructs the
    // instance.
    enter(Op::NvidiaInstance);
    static NvidiaManager instance;
    return instance;
}

bool NvidiaManager::isInitialized() const {
    simhost::detail::enterAnswering(Op::NvidiaIsInitialized, nvidiaState().initialized);
    return nvidiaState().initialized;
}

bool NvidiaManager::AccelerationAvailable() const {
    simhost::detail::enterAnswering(Op::NvidiaAccelerationAvailable,
                                    nvidiaState().accelerationAvailable);
    return nvidiaState().accelerationAvailable;
}

bool NvidiaManager::AccelerationDisabledByDriver() const {
    simhost::detail::enterAnswering(Op::NvidiaAccelerationDisabledByDriver,
                                    nvidiaState().accelerationDisabledByDriver);
    return nvidiaState().accelerationDisabledByDriver;
}

bool NvidiaManager::EncoderAvailable() const {
    simhost::detail::enterAnswering(Op::NvidiaEncoderAvailable, nvidiaState().encoderAvailable);
    return nvidiaState().encoderAvailable;
}

bool NvidiaManager::SupportCanBeImproved() const {
    simhost::detail::enterAnswering(Op::NvidiaSupportCanBeImproved,
                                    nvidiaState().supportCanBeImproved);
    return nvidiaState().supportCanBeImproved;
}

bool NvidiaManager::NeedToUpdate() const {
    simhost::detail::enterAnswering(Op::NvidiaNeedToUpdate, nvidiaState().needToUpdate);
    return nvidiaState().needToUpdate;
}

namespace Zorvel::Proc::AMF {

AMFManager& AMFManager::Instance() {
    // As with the other singleton, a throw here leaves the static untouched, and a later call can
    // still construct it.
    enter(Op::AmfInstance);
    static AMFManager instance;
    return instance;
}

bool AMFManager::Initialized() const {
    simhost::detail::enterAnswering(Op::AmfInitialized, amfState().initialized);
    return amfState().initialized;
}

bool AMFManager::NeedsToUpdate() const {
    simhost::detail::enterAnswering(Op::AmfNeedsToUpdate, amfState().needsToUpdate);
    return amfState().needsToUpdate;
}

} // namespace Zorvel::Proc::AMF
