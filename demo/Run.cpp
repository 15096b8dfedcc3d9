// Runs the filler once against the simulated host, as the host application would.
#include "Run.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "host/IDataFiller.h"

namespace accelprops {
namespace {

// The exception the profile makes the host throw.
struct SimulatedFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace

Outcome runFiller(Profile& profile) {
    simhost::Host& host = simhost::freshHost(std::move(profile.mediaCore));
    profile.mediaCore = simhost::MediaCore();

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
    outcome.calls = host.takeJournal();
    outcome.faultFired = host.faultFired();
    // The outcome holds all the report needs: the host lets go of the
    // profile's state, which can be large.
    simhost::freshHost();
    return outcome;
}

} // namespace accelprops
