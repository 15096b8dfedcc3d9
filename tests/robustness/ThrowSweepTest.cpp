// A host failure at every fault position of appendParams and of each helper
// query, on every host state.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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
    // The media core the fixture sets up, for a test that starts over.
    simhost::MediaCore initialCore;
    std::size_t states = 0;
    std::size_t sweeps = 0;
    std::size_t runs = 0; // one per fault position, one past the last per sweep

    void SetUp() override {
        HostTest::SetUp();
        initialCore = core;
    }

    void load(const HostState& state) {
        core = state.core;
        apply();
        ++states;
    }

    // The reported accelerators, and with them one the host gives no name for.
    static std::vector<Type> reportedTypes() {
        std::vector<Type> types;
        types.reserve(kAccelerators.size() + 1);
        for (const Accelerator& a : kAccelerators) {
            types.push_back(a.type);
        }
        return types;
    }
    static std::vector<Type> typesAsked() {
        std::vector<Type> types = reportedTypes();
        types.push_back(static_cast<Type>(7));
        return types;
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

// The policy query on its own, for each reported accelerator and one the
// host gives no name for.
TEST_F(ThrowSweepTest, PolicyQueryAtEveryHostCall) {
    for (const HostState& state : hostStates()) {
        SCOPED_TRACE(state.name);
        load(state);
        for (Type type : typesAsked()) {
            SCOPED_TRACE("accelerator " + std::to_string(static_cast<int>(type)));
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
    report("policy query");
}

// The queries that answer a bool, each on its own: after a throw at any
// position the sweep's checks hold, and the run past the last position gives
// the answer of the run without a fault. The codec-factory queries run on
// every host state, for each reported accelerator and one the host gives no
// name for; the vendor support queries, which hold no references and pass a
// failure of a singleton operation on unchanged, on each state of the two
// singletons, for each reported accelerator.
TEST_F(ThrowSweepTest, BoolQueriesAtEveryHostCall) {
    // Each singleton state starts from every answer true and names the false
    // ones.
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

    struct HostSetup {
        std::string name;
        std::function<void()> set;
    };
    std::vector<HostSetup> codecHosts;
    for (const HostState& state : hostStates()) {
        codecHosts.push_back({state.name, [this, state] { load(state); }});
    }
    const auto singletons = [this](const simhost::Nvidia& nvidia, const simhost::Amf& amf) {
        return [this, nvidia, amf] {
            host.setNvidia(nvidia);
            host.setAmf(amf);
            ++states;
        };
    };
    const struct {
        const char* name;
        std::vector<NamedCodecQuery> queries;
        std::vector<HostSetup> hosts;
        std::vector<Type> types;
    } families[] = {
        {"codec-factory queries", codecQueries(), codecHosts, typesAsked()},
        {"vendor queries",
         {
             {"IsAcceleratorDisabledByDriver", IsAcceleratorDisabledByDriver},
             {"IsAcceleratorUpdateNeeded", IsAcceleratorUpdateNeeded},
             {"IsAcceleratorSupportImprovable", IsAcceleratorSupportImprovable},
         },
         {
             {"every answer true", singletons(nvidiaAllTrue, amfAllTrue)},
             {"encoder missing, nothing to update", singletons(nvidiaEncoderMissing, amfUpToDate)},
             {"not initialised", singletons(nvidiaDown, amfDown)},
         },
         reportedTypes()},
    };
    for (const auto& family : families) {
        SCOPED_TRACE(family.name);
        // Each family on the host as the fixture sets it up.
        expectBaselineRefs(host);
        simhost::freshHost(initialCore);
        states = sweeps = runs = 0;
        for (const HostSetup& h : family.hosts) {
            SCOPED_TRACE(h.name);
            h.set();
            for (Type type : family.types) {
                SCOPED_TRACE("accelerator " + std::to_string(static_cast<int>(type)));
                for (const NamedCodecQuery& q : family.queries) {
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
            }
        }
        report(family.name);
    }
}

} // namespace
