// The floor of appendParams: its host calls and its eight writes, nothing else.
#include "bench/Floor.h"

#include <algorithm>
#include <cstddef>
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

// Works out ahead of the run what a given host state makes appendParams ask and write, then
// replays those host calls. makeFloorPlan settles which encoder-side questions fall due and which
// answers go into the map; floorAppendParams walks the four steps once for the entry lists, once
// for the name lists and once for the policies. The helpers discard what the host returns, because
// the plan already holds the results. A plan therefore fits only the state it was made from, which
// the host must be in during the run. The writes pick steps by index, so they depend on the order
// of kOrder.
constexpr std::array<Type, 4> kOrder{Type::IntelMedia, Type::NvEnc, Type::NvDec, Type::Amf};

const simhost::Names& entriesOf(const std::map<std::string, simhost::Names>& byImpl,
                                const std::string& impl) {
    // Static because it is returned by reference: a plain local would be gone before the caller
    // reads it.
    static const simhost::Names none;
    const auto found = byImpl.find(impl);
    return found == byImpl.end() ? none : found->second;
}

bool contains(const simhost::Names& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Each local is given back in the order that the queries give it back.
void decodersTest(Type type) {
    const FactoryPtr factory = CoreManager::Instance().GetCodecFactory();
    const std::string name = AcceleratorTypeToImplName(type);
    const List entries = factory->GetDecodersForImpl(name);
}

void encodersTest(Type type) {
    const FactoryPtr factory = CoreManager::Instance().GetCodecFactory();
    const std::string name = AcceleratorTypeToImplName(type);
    const List entries = factory->GetEncodersForImpl(name);
}

// Fetches the list before the name, the reverse of decodersTest, so the name is destroyed first,
// then the list, then the factory reference.
void decoderNamesTest(Type type) {
    const FactoryPtr factory = CoreManager::Instance().GetCodecFactory();
    const List names = factory->GetDecoderImplNames(0);
    const std::string name = AcceleratorTypeToImplName(type);
}

void encoderNamesTest(Type type) {
    const FactoryPtr factory = CoreManager::Instance().GetCodecFactory();
    const List names = factory->GetEncoderImplNames(0);
    const std::string name = AcceleratorTypeToImplName(type);
}

void judgeEntries(Type type, const PolicyPtr& encoderPolicy, const PolicyPtr& decoderPolicy) {
    PolicyPtr encoder = encoderPolicy;
    PolicyPtr decoder = decoderPolicy;
    {
        const FactoryPtr factory = CoreManager::Instance().GetCodecFactory();
        // The name is asked anew for each call instead of being kept, since each question is
        // itself a host call to reproduce. With two decoder entries and one encoder entry this
        // block asks for the name five times and calls IsImplDisabled three times.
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
    // The inner block has already given back the lists and the factory. The explicit resets
    // release the encoder copy first; leaving it to the end of the scope would release the decoder
    // copy first.
    encoder.reset();
    decoder.reset();
}

// One map write at least cost: the key made from its literal, the value made
// from its literal and moved in through operator[]. Of the forms measured
// with scripts/callgrind, insert_or_assign costs 3 to 4 instructions more
// per call from 1 entry up and try_emplace (with assignment when the key is
// there) about 30 more; at 0 entries insert_or_assign is 45 cheaper on a warm
// map and 28 dearer on an empty one.
template <std::size_t N> void put(Params& params, const char (&key)[N], bool yes) {
    // N counts the literal's closing NUL, so N - 1 keeps it out of the key: "AMF_ENABLED" has N =
    // 12 and makes a key of 11 characters.
    params[std::string(key, N - 1)] = yes ? std::string("YES", 3) : std::string("NO", 2);
}

} // namespace

FloorPlan makeFloorPlan(const simhost::MediaCore& core) {
    FloorPlan plan{};
    for (std::size_t i = 0; i < kOrder.size(); ++i) {
        const Type type = kOrder[i];
        const auto found = core.implNames.find(static_cast<std::int32_t>(type));
        const std::string impl = found == core.implNames.end() ? std::string() : found->second;

        const simhost::Names& decoders = entriesOf(core.decoders, impl);
        const simhost::Names& encoders = entriesOf(core.encoders, impl);
        const bool available = !decoders.empty() || !encoders.empty();
        const bool listed =
            contains(core.decoderImplNames, impl) || contains(core.encoderImplNames, impl);
        // Counts entries of both sides that have no (entry, name) pair in their side's disabled
        // set. One is enough: two decoder entries with one disabled, plus one disabled encoder
        // entry, leave permitted at 1.
        std::size_t permitted = 0;
        for (const std::string& entry : decoders) {
            permitted += core.decoderDisabled.count({entry, impl}) == 0 ? 1U : 0U;
        }
        for (const std::string& entry : encoders) {
            permitted += core.encoderDisabled.count({entry, impl}) == 0 ? 1U : 0U;
        }

        FloorPlan::Step& step = plan.steps[i];
        step.type = type;
        step.decoderHasEntries = !decoders.empty();
        step.decoderListsName = contains(core.decoderImplNames, impl);
        step.available = available;
        step.enabled = available && listed && permitted > 0;
    }
    return plan;
}

void floorAppendParams(const FloorPlan& plan, Params& params) {
    const auto& s = plan.steps;
    for (const FloorPlan::Step& step : s) {
        decodersTest(step.type);
        // A decoder list with entries settles availability, so the encoder list is asked for only
        // when the decoder list is empty.
        if (!step.decoderHasEntries) {
            encodersTest(step.type);
        }
    }
    for (const FloorPlan::Step& step : s) {
        decoderNamesTest(step.type);
        if (!step.decoderListsName) {
            encoderNamesTest(step.type);
        }
    }
    put(params, "IM_HW_AVAILABLE", s[0].available);
    put(params, "NVENC_AVAILABLE", s[1].available);
    put(params, "NVDEC_AVAILABLE", s[2].available);
    put(params, "AMF_AVAILABLE", s[3].available);

    // Declared in this order so that the decoder policy goes first.
    const PolicyPtr encoderPolicy = CoreManager::Instance().GetEncoderPolicy();
    const PolicyPtr decoderPolicy = CoreManager::Instance().GetDecoderPolicy();
    // Runs for all four steps, even those planned as unavailable or unlisted, because appendParams
    // also queries the policies before it combines the answer with those two flags.
    for (const FloorPlan::Step& step : s) {
        judgeEntries(step.type, encoderPolicy, decoderPolicy);
    }
    put(params, "IM_HW_ENABLED", s[0].enabled);
    put(params, "NVENC_ENABLED", s[1].enabled);
    put(params, "NVDEC_ENABLED", s[2].enabled);
    put(params, "AMF_ENABLED", s[3].enabled);
}

} // namespace benchsupport
