// The queries of the codec factory's decoder and encoder lists per accelerator.
#include "App/AccelerationHelper/CodecFactoryQueries.h"

#include <cstddef>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "host/CoreManager.h"
#include "host/ICodecFactory.h"

namespace Zorvel::App::AccelerationHelper {
namespace {

using Conf::AcceleratorTypeToImplName;
using Proc::ICodecFactory;
using List = std::vector<std::string>;
using EntriesOp = List (ICodecFactory::*)(const std::string&);
using NamesOp = List (ICodecFactory::*)(std::int32_t);

// The lists are only ever asked for the selector 0.
constexpr std::int32_t kAllImplNames = 0;

// Declaration order is clean-up order in reverse: list, name, factory.
bool codecListTest(AcceleratorType type, EntriesOp entriesForImpl) {
    const boost::intrusive_ptr<ICodecFactory> factory =
        Core::CoreManager::Instance().GetCodecFactory();
    const std::string name = AcceleratorTypeToImplName(type);
    const List entries = factory ? (factory.get()->*entriesForImpl)(name) : List();
    return !entries.empty();
}

// Same length and same bytes. Implementation names are short: comparing
// them in place costs less than a call of memcmp for each.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// Declaration order is clean-up order in reverse: name, list, factory.
bool nameListTest(AcceleratorType type, NamesOp implNames) {
    const boost::intrusive_ptr<ICodecFactory> factory =
        Core::CoreManager::Instance().GetCodecFactory();
    const List names = factory ? (factory.get()->*implNames)(kAllImplNames) : List();
    const std::string name = AcceleratorTypeToImplName(type);
    for (const std::string& listed : names) {
        if (sameName(listed, name)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsAcceleratorAvailable(AcceleratorType type) {
    return codecListTest(type, &ICodecFactory::GetDecodersForImpl) ||
           codecListTest(type, &ICodecFactory::GetEncodersForImpl);
}

bool IsAcceleratorImplListed(AcceleratorType type) {
    return nameListTest(type, &ICodecFactory::GetDecoderImplNames) ||
           nameListTest(type, &ICodecFactory::GetEncoderImplNames);
}

bool IsAcceleratorDecoderAvailable(AcceleratorType type) {
    return codecListTest(type, &ICodecFactory::GetDecodersForImpl);
}

bool IsAcceleratorEncoderAvailable(AcceleratorType type) {
    return codecListTest(type, &ICodecFactory::GetEncodersForImpl);
}

bool IsAcceleratorDecoderImplListed(AcceleratorType type) {
    return nameListTest(type, &ICodecFactory::GetDecoderImplNames);
}

bool IsAcceleratorEncoderImplListed(AcceleratorType type) {
    return nameListTest(type, &ICodecFactory::GetEncoderImplNames);
}

bool HasAcceleratorDecoders(AcceleratorType type) { return IsAcceleratorDecoderAvailable(type); }

bool HasAcceleratorEncoders(AcceleratorType type) { return IsAcceleratorEncoderAvailable(type); }

} // namespace Zorvel::App::AccelerationHelper
