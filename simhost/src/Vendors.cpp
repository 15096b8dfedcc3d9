// The simulated vendor support singletons.
#include "host/AMFManager.h"
#include "host/NvidiaManager.h"
#include "simhost/src/Recorder.h"

using simhost::Op;
using simhost::detail::amfState;
using simhost::detail::answer;
using simhost::detail::enter;
using simhost::detail::nvidiaState;

NvidiaManager& NvidiaManager::Instance() {
    enter(Op::NvidiaInstance);
    static NvidiaManager instance;
    return instance;
}

bool NvidiaManager::isInitialized() const {
    const auto call = enter(Op::NvidiaIsInitialized);
    const bool answered = nvidiaState().initialized;
    answer(call, [&] { return simhost::Result::boolean(answered); });
    return answered;
}

bool NvidiaManager::AccelerationAvailable() const {
    const auto call = enter(Op::NvidiaAccelerationAvailable);
    const bool answered = nvidiaState().accelerationAvailable;
    answer(call, [&] { return simhost::Result::boolean(answered); });
    return answered;
}

bool NvidiaManager::AccelerationDisabledByDriver() const {
    const auto call = enter(Op::NvidiaAccelerationDisabledByDriver);
    const bool answered = nvidiaState().accelerationDisabledByDriver;
    answer(call, [&] { return simhost::Result::boolean(answered); });
    return answered;
}

bool NvidiaManager::EncoderAvailable() const {
    const auto call = enter(Op::NvidiaEncoderAvailable);
    const bool answered = nvidiaState().encoderAvailable;
    answer(call, [&] { return simhost::Result::boolean(answered); });
    return answered;
}

bool NvidiaManager::SupportCanBeImproved() const {
    const auto call = enter(Op::NvidiaSupportCanBeImproved);
    const bool answered = nvidiaState().supportCanBeImproved;
    answer(call, [&] { return simhost::Result::boolean(answered); });
    return answered;
}

bool NvidiaManager::NeedToUpdate() const {
    const auto call = enter(Op::NvidiaNeedToUpdate);
    const bool answered = nvidiaState().needToUpdate;
    answer(call, [&] { return simhost::Result::boolean(answered); });
    return answered;
}

namespace Zorvel::Proc::AMF {

AMFManager& AMFManager::Instance() {
    enter(Op::AmfInstance);
    static AMFManager instance;
    return instance;
}

bool AMFManager::Initialized() const {
    const auto call = enter(Op::AmfInitialized);
    const bool answered = amfState().initialized;
    answer(call, [&] { return simhost::Result::boolean(answered); });
    return answered;
}

bool AMFManager::NeedsToUpdate() const {
    const auto call = enter(Op::AmfNeedsToUpdate);
    const bool answered = amfState().needsToUpdate;
    answer(call, [&] { return simhost::Result::boolean(answered); });
    return answered;
}

} // namespace Zorvel::Proc::AMF
