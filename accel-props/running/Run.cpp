// Runs the filler once against the simulated host, as the host application would.
#include "running/Run.h"

#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "host/IDataFiller.h"

namespace accelprops {
namespace {

// The exception the profile makes the host throw. It keeps the message
// whole: what() ends at a NUL byte that the message may hold.
struct SimulatedFailure : std::runtime_error {
    explicit SimulatedFailure(const std::string& text) : std::runtime_error(text), message(text) {}
    std::string message;
};

} // namespace

Outcome runFiller(Profile profile, Detail detail) {
    simhost::Host& host = simhost::freshHost(std::move(profile.mediaCore));

    Outcome outcome;
    outcome.prefilled = std::move(profile.params);
    outcome.params = outcome.prefilled;
    if (const auto& failure = profile.failure) {
        const SimulatedFailure error(failure->message);
        if (failure->op) {
            host.failOn(*failure->op, error);
        } else {
            host.failAt(failure->call, error);
        }
        outcome.faultArmed = armedAt(*failure);
    }

    outcome.references.reserve(simhost::kObjects.size());
    for (const simhost::Object object : simhost::kObjects) {
        outcome.references.push_back({object, host.refCount(object), 0});
    }
    const char* stage = "construction";
    const auto stop = [&](RunEnd end, std::string message) {
        outcome.end = end;
        outcome.stage = stage;
        outcome.message = std::move(message);
    };
    try {
        // The host holds every filler as its interface only.
        std::unique_ptr<Zorvel::Tracking::IDataFiller> filler =
            std::make_unique<Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller>();
        stage = "appendParams";
        filler->appendParams(outcome.params);
    } catch (const SimulatedFailure& error) {
        // Only the host throws this, and it says when it has.
        if (host.faultFired()) {
            stop(RunEnd::HostThrew, error.message);
        } else {
            stop(RunEnd::Internal,
                 "an exception of the profile's failure that the host did not throw");
        }
    } catch (const std::bad_alloc&) {
        stop(RunEnd::Internal, "out of memory");
    } catch (const std::exception& error) {
        stop(RunEnd::Internal, std::string("unexpected exception: ") + error.what());
    } catch (...) {
        stop(RunEnd::Internal, "an exception of unknown type");
    }

    for (References& references : outcome.references) {
        references.after = host.refCount(references.object);
    }
    outcome.calls = host.takeJournal();
    outcome.faultFired = host.faultFired();
    // The outcome holds all the report needs: the host lets go of the
    // profile's state, which can be large.
    simhost::freshHost();
    outcome.reading = explain(outcome.calls, outcome.prefilled, outcome.params,
                              outcome.end == RunEnd::Internal, detail);
    return outcome;
}

} // namespace accelprops
