// Whether the encoder and decoder policies permit an accelerator's listed entries.
#include "App/AccelerationHelper/PolicyQuery.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "host/CoreManager.h"
#include "host/ICodecFactory.h"

namespace Zorvel::App::AccelerationHelper {
namespace {

using Conf::AcceleratorTypeToImplName;
using List = std::vector<std::string>;
using PolicyPtr = boost::intrusive_ptr<Proc::IPolicyEx>;

// The entries filed under a freshly computed implementation name; the name
// is gone once the list has been returned. A null factory has no entries.
// Each side is its own function, so that the call on the factory is direct.
List decodersFor(Proc::ICodecFactory* factory, Conf::IFormatCodecVideo::AcceleratorType type) {
    const std::string name = AcceleratorTypeToImplName(type);
    return factory ? factory->GetDecodersForImpl(name) : List();
}

List encodersFor(Proc::ICodecFactory* factory, Conf::IFormatCodecVideo::AcceleratorType type) {
    const std::string name = AcceleratorTypeToImplName(type);
    return factory ? factory->GetEncodersForImpl(name) : List();
}

// Counts the entries that `policy` permits. A null policy permits all; the
// name is computed for every entry all the same.
inline std::size_t countEnabled(const List& entries, Proc::IPolicyEx* policy,
                                Conf::IFormatCodecVideo::AcceleratorType type) {
    std::size_t enabled = 0;
    for (const std::string& entry : entries) {
        const std::string name = AcceleratorTypeToImplName(type);
        if (!policy || !policy->IsImplDisabled(entry, name)) {
            ++enabled;
        }
    }
    return enabled;
}

// How many entries the policies permit, out of how many.
struct Counts {
    std::size_t enabled;
    std::size_t total;
};

// Takes both handles over, judges every entry and gives back every list and
// handle before it returns.
Counts judgeEntries(Conf::IFormatCodecVideo::AcceleratorType type, PolicyPtr&& encoderPolicy,
                    PolicyPtr&& decoderPolicy) {
    // Locals are destroyed in reverse order of declaration, which is the
    // contract's clean-up order on every path: decoder list, encoder list,
    // factory, encoder policy, decoder policy.
    const PolicyPtr decoder = std::move(decoderPolicy);
    const PolicyPtr encoder = std::move(encoderPolicy);
    const boost::intrusive_ptr<Proc::ICodecFactory> factory =
        Core::CoreManager::Instance().GetCodecFactory();
    const List encoders = encodersFor(factory.get(), type);
    const List decoders = decodersFor(factory.get(), type);

    std::size_t enabled = countEnabled(decoders, decoder.get(), type);
    enabled += countEnabled(encoders, encoder.get(), type);
    return {enabled, decoders.size() + encoders.size()};
}

} // namespace

AcceleratorEnableState IsAcceleratorEnabled(Conf::IFormatCodecVideo::AcceleratorType type,
                                            PolicyPtr encoderPolicy, PolicyPtr decoderPolicy) {
    // The verdict is drawn after the clean-up: a caller that only asks
    // whether any entry is enabled, as appendParams does, then needs no total.
    const Counts counts = judgeEntries(type, std::move(encoderPolicy), std::move(decoderPolicy));
    // No entries at all is covered by the first test.
    if (counts.enabled == 0) {
        return AcceleratorEnableState::NotEnabled;
    }
    return counts.enabled == counts.total ? AcceleratorEnableState::FullyEnabled
                                          : AcceleratorEnableState::PartlyEnabled;
}

} // namespace Zorvel::App::AccelerationHelper
