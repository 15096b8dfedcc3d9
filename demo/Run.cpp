// Runs the filler once against the simulated host, as the host application would.
#include "Run.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "host/IDataFiller.h"

namespace accelprops {
namespace {

// The exception the profile makes the host throw.
struct SimulatedFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

Outcome runFiller(const Profile& profile) {
    simhost::Host& host = simhost::Host::instance();
    host.reset();
    host.setMediaCore(profile.mediaCore);

    Outcome outcome;
    outcome.params = profile.params;
    if (const auto& failure = profile.failure) {
        const SimulatedFailure error(failure->message);
        if (failure->op) {
            host.failOn(*failure->op, error);
        } else {
            host.failAt(failure->call, error);
        }
        outcome.faultArmed = true;
    }

    for (const simhost::Object object : simhost::kObjects) {
        outcome.references.push_back({object, host.refCount(object), 0});
    }
    const char* stage = "construction";
    try {
        // The host holds every filler as its interface only.
        std::unique_ptr<Zorvel::Tracking::IDataFiller> filler =
            std::make_unique<Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller>();
        stage = "appendParams";
        filler->appendParams(outcome.params);
    } catch (const std::exception& error) {
        outcome.error = HostError{stage, error.what()};
    }

    for (References& references : outcome.references) {
        references.after = host.refCount(references.object);
    }
    outcome.calls = host.journal();
    outcome.faultFired = host.faultFired();
    host.clearFaults();
    return outcome;
}

} // namespace accelprops
