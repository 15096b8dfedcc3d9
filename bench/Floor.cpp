#include "bench/Floor.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "host/CoreManager.h"
#include "host/ICodecFactory.h"
#include "host/IPolicyEx.h"

namespace benchsupport {
namespace {

using Zorvel::Conf::AcceleratorTypeToImplName;
using Zorvel::Core::CoreManager;
using FactoryPtr = boost::intrusive_ptr<Zorvel::Proc::ICodecFactory>;
using PolicyPtr = boost::intrusive_ptr<Zorvel::Proc::IPolicyEx>;
using List = std::vector<std::string>;

const simhost::Names& entriesOf(const std::map<std::string, simhost::Names>& byImpl,
                                const std::string& impl) {
    static const simhost::Names none;
    const auto found = byImpl.find(impl);
    return found == byImpl.end() ? none : found->second;
}

bool contains(const simhost::Names& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Each local is given back in the order that the queries give it back.
void entriesTest(Type type, bool decoderSide) {
    const FactoryPtr factory = CoreManager::Instance().GetCodecFactory();
    const std::string name = AcceleratorTypeToImplName(type);
    const List entries =
        decoderSide ? factory->GetDecodersForImpl(name) : factory->GetEncodersForImpl(name);
}

void namesTest(Type type, bool decoderSide) {
    const FactoryPtr factory = CoreManager::Instance().GetCodecFactory();
    const List names =
        decoderSide ? factory->GetDecoderImplNames(0) : factory->GetEncoderImplNames(0);
    const std::string name = AcceleratorTypeToImplName(type);
}

void judgeEntries(Type type, const PolicyPtr& encoderPolicy, const PolicyPtr& decoderPolicy) {
    PolicyPtr encoder = encoderPolicy;
    PolicyPtr decoder = decoderPolicy;
    {
        const FactoryPtr factory = CoreManager::Instance().GetCodecFactory();
        const List encoders = factory->GetEncodersForImpl(AcceleratorTypeToImplName(type));
        const List decoders = factory->GetDecodersForImpl(AcceleratorTypeToImplName(type));
        for (const std::string& entry : decoders) {
            const std::string name = AcceleratorTypeToImplName(type);
            decoder->IsImplDisabled(entry, name);
        }
        for (const std::string& entry : encoders) {
            const std::string name = AcceleratorTypeToImplName(type);
            encoder->IsImplDisabled(entry, name);
        }
    }
    encoder.reset();
    decoder.reset();
}

} // namespace

FloorPlan makeFloorPlan(const simhost::MediaCore& core) {
    FloorPlan plan{};
    for (std::size_t i = 0; i < kAccelerators.size(); ++i) {
        const Accelerator& a = kAccelerators[i];
        const auto found = core.implNames.find(static_cast<std::int32_t>(a.type));
        const std::string impl = found == core.implNames.end() ? std::string() : found->second;

        const simhost::Names& decoders = entriesOf(core.decoders, impl);
        const simhost::Names& encoders = entriesOf(core.encoders, impl);
        const bool available = !decoders.empty() || !encoders.empty();
        const bool listed =
            contains(core.decoderImplNames, impl) || contains(core.encoderImplNames, impl);
        std::size_t permitted = 0;
        for (const std::string& entry : decoders) {
            permitted += core.decoderDisabled.count({entry, impl}) == 0 ? 1U : 0U;
        }
        for (const std::string& entry : encoders) {
            permitted += core.encoderDisabled.count({entry, impl}) == 0 ? 1U : 0U;
        }

        FloorPlan::Step& step = plan.steps[i];
        step.type = a.type;
        step.decoderHasEntries = !decoders.empty();
        step.decoderListsName = contains(core.decoderImplNames, impl);
        step.availableKey = a.availableKey;
        step.enabledKey = a.enabledKey;
        step.available = available ? "YES" : "NO";
        step.enabled = available && listed && permitted > 0 ? "YES" : "NO";
    }
    return plan;
}

void floorAppendParams(const FloorPlan& plan, Params& params) {
    for (const FloorPlan::Step& step : plan.steps) {
        entriesTest(step.type, true);
        if (!step.decoderHasEntries) {
            entriesTest(step.type, false);
        }
    }
    for (const FloorPlan::Step& step : plan.steps) {
        namesTest(step.type, true);
        if (!step.decoderListsName) {
            namesTest(step.type, false);
        }
    }
    for (const FloorPlan::Step& step : plan.steps) {
        params[std::string(step.availableKey)] = step.available;
    }

    // Declared in this order so that the decoder policy goes first.
    const PolicyPtr encoderPolicy = CoreManager::Instance().GetEncoderPolicy();
    const PolicyPtr decoderPolicy = CoreManager::Instance().GetDecoderPolicy();
    for (const FloorPlan::Step& step : plan.steps) {
        judgeEntries(step.type, encoderPolicy, decoderPolicy);
    }
    for (const FloorPlan::Step& step : plan.steps) {
        params[std::string(step.enabledKey)] = step.enabled;
    }
}

} // namespace benchsupport
