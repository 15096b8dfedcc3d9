// A host failure at every fault position of appendParams and of each helper
// query, on every host state.
#include <cstdio>
#include <functional>
#include <string>

#include "App/AccelerationHelper/AccelerationHelper.h"
#include "CodecQueries.h"
#include "HostStates.h"
#include "ThrowSweep.h"
#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "host/CoreManager.h"
#include "support/HostTest.h"

namespace {

using namespace testsupport;
using namespace Zorvel::App::AccelerationHelper;
using simhost::Op;
using Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller;
using PolicyPtr = boost::intrusive_ptr<Zorvel::Proc::IPolicyEx>;

class ThrowSweepTest : public HostTest {
protected:
    std::size_t states = 0;
    std::size_t sweeps = 0;
    std::size_t runs = 0; // one per fault position, one past the last per sweep

    void load(const HostState& state) {
        core = state.core;
        apply();
        ++states;
    }

    void report(const char* what) const {
        std::printf("%s: %zu host states, %zu sweeps, %zu fault positions, %zu runs\n", what,
                    states, sweeps, runs - sweeps, runs);
    }
};

// The map after a throw follows from where the failing call stands: before
// the first policy fetch (steps 1 and 2, no property written yet) the map is
// unchanged; from the fetch on (steps 4 and 5) it holds the four _AVAILABLE
// properties and no _ENABLED one. No host call is made while properties are
// written, so no throw can fall between two writes.
TEST_F(ThrowSweepTest, FillerAtEveryHostCall) {
    AcceleratorsPropertiesFiller filler;
    for (const HostState& state : hostStates()) {
        SCOPED_TRACE(state.name);
        load(state);
        Params params;
        ThrowSweep sweep(
            host, [&] { params = mapBeforeTheCall(); }, [&] { filler.appendParams(params); });
        const Params complete = withFirstProperties(mapBeforeTheCall(), state.properties, 8);
        ASSERT_EQ(params, complete);

        // Step 4 begins with the CoreManager::Instance before GetEncoderPolicy.
        const std::size_t policyFetch = sweep.positionOf(Op::GetEncoderPolicy) - 1;
        ASSERT_STREQ(simhost::opName(sweep.opAt(policyFetch)), "CoreManager::Instance");
        const Params unchanged = mapBeforeTheCall();
        const Params availableOnly = withFirstProperties(mapBeforeTheCall(), complete, 4);

        ++sweeps;
        runs += sweep.run([&](std::size_t k) {
            if (k > sweep.positions()) {
                EXPECT_EQ(params, complete);
            } else if (k < policyFetch) {
                EXPECT_EQ(params, unchanged);
            } else {
                EXPECT_EQ(params, availableOnly);
            }
        });
    }
    report("appendParams");
}

// Each codec-factory query and the policy query on its own, for each
// reported accelerator and one the host gives no name for.
TEST_F(ThrowSweepTest, HelperQueriesAtEveryHostCall) {
    std::vector<Type> types;
    types.reserve(kAccelerators.size() + 1);
    for (const Accelerator& a : kAccelerators) {
        types.push_back(a.type);
    }
    types.push_back(static_cast<Type>(7));

    for (const HostState& state : hostStates()) {
        SCOPED_TRACE(state.name);
        load(state);
        for (Type type : types) {
            SCOPED_TRACE("accelerator " + std::to_string(static_cast<int>(type)));
            for (const auto& q : codecQueries()) {
                SCOPED_TRACE(q.name);
                bool answer = false;
                ThrowSweep sweep(host, {}, [&] { answer = q.query(type); });
                const bool clean = answer;
                ++sweeps;
                runs += sweep.run([&](std::size_t k) {
                    if (k > sweep.positions()) {
                        EXPECT_EQ(answer, clean);
                    }
                });
            }

            SCOPED_TRACE("IsAcceleratorEnabled");
            PolicyPtr encoder;
            PolicyPtr decoder;
            AcceleratorEnableState answer{};
            // The caller's references are taken before the fault is armed;
            // the query owns them from the call on.
            ThrowSweep sweep(
                host,
                [&] {
                    encoder = Zorvel::Core::CoreManager::Instance().GetEncoderPolicy();
                    decoder = Zorvel::Core::CoreManager::Instance().GetDecoderPolicy();
                },
                [&] {
                    answer = IsAcceleratorEnabled(type, std::move(encoder), std::move(decoder));
                });
            const AcceleratorEnableState clean = answer;
            ++sweeps;
            runs += sweep.run([&](std::size_t k) {
                EXPECT_FALSE(encoder || decoder) << "the query did not take its handles";
                if (k > sweep.positions()) {
                    EXPECT_EQ(answer, clean);
                }
            });
        }
    }
    report("helper queries");
}

// The vendor support queries hold no references; a failure of a singleton
// operation passes unchanged and ends the query.
TEST_F(ThrowSweepTest, VendorQueriesAtEveryHostCall) {
    const struct {
        const char* name;
        bool (*query)(AcceleratorType);
    } vendorQueries[] = {
        {"IsAcceleratorDisabledByDriver", IsAcceleratorDisabledByDriver},
        {"IsAcceleratorUpdateNeeded", IsAcceleratorUpdateNeeded},
        {"IsAcceleratorSupportImprovable", IsAcceleratorSupportImprovable},
    };
    // Each state starts from every answer true and names the false ones.
    simhost::Nvidia nvidiaAllTrue;
    nvidiaAllTrue.initialized = true;
    nvidiaAllTrue.accelerationAvailable = true;
    nvidiaAllTrue.accelerationDisabledByDriver = true;
    nvidiaAllTrue.encoderAvailable = true;
    nvidiaAllTrue.supportCanBeImproved = true;
    nvidiaAllTrue.needToUpdate = true;
    simhost::Amf amfAllTrue;
    amfAllTrue.initialized = true;
    amfAllTrue.needsToUpdate = true;

    simhost::Nvidia nvidiaEncoderMissing = nvidiaAllTrue;
    nvidiaEncoderMissing.accelerationDisabledByDriver = false;
    nvidiaEncoderMissing.encoderAvailable = false;
    nvidiaEncoderMissing.needToUpdate = false;
    simhost::Amf amfUpToDate = amfAllTrue;
    amfUpToDate.needsToUpdate = false;

    simhost::Nvidia nvidiaDown = nvidiaAllTrue;
    nvidiaDown.initialized = false;
    simhost::Amf amfDown = amfAllTrue;
    amfDown.initialized = false;

    const struct {
        const char* name;
        simhost::Nvidia nvidia;
        simhost::Amf amf;
    } singletons[] = {
        {"every answer true", nvidiaAllTrue, amfAllTrue},
        {"encoder missing, nothing to update", nvidiaEncoderMissing, amfUpToDate},
        {"not initialised", nvidiaDown, amfDown},
    };
    for (const auto& s : singletons) {
        SCOPED_TRACE(s.name);
        host.setNvidia(s.nvidia);
        host.setAmf(s.amf);
        ++states;
        for (const Accelerator& a : kAccelerators) {
            SCOPED_TRACE(a.prefix);
            for (const auto& q : vendorQueries) {
                SCOPED_TRACE(q.name);
                bool answer = false;
                ThrowSweep sweep(host, {}, [&] { answer = q.query(a.type); });
                const bool clean = answer;
                ++sweeps;
                runs += sweep.run([&](std::size_t k) {
                    if (k > sweep.positions()) {
                        EXPECT_EQ(answer, clean);
                    }
                });
            }
        }
    }
    report("vendor queries");
}

} // namespace
