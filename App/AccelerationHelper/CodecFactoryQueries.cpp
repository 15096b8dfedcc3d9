// The queries of the codec factory's decoder and encoder lists per accelerator.
#include "App/AccelerationHelper/CodecFactoryQueries.h"

#include <cstdint>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "App/AccelerationHelper/NameComparison.h"
#include "host/CoreManager.h"
#include "host/ICodecFactory.h"

namespace Zorvel::App::AccelerationHelper {
namespace {

using Conf::AcceleratorTypeToImplName;
using Proc::ICodecFactory;
using List = std::vector<std::string>;

enum class Side { Decoder, Encoder };

// The lists are only ever asked for the selector 0.
constexpr std::int32_t kAllImplNames = 0;

// The side is a template argument so that each query makes a direct virtual
// call on the factory.
template <Side side> List entriesForImpl(ICodecFactory& factory, const std::string& name) {
    return side == Side::Decoder ? factory.GetDecodersForImpl(name)
                                 : factory.GetEncodersForImpl(name);
}

template <Side side> List implNames(ICodecFactory& factory) {
    return side == Side::Decoder ? factory.GetDecoderImplNames(kAllImplNames)
                                 : factory.GetEncoderImplNames(kAllImplNames);
}

// Declaration order is clean-up order in reverse: list, name, factory.
template <Side side> bool codecListTest(AcceleratorType type) {
    const boost::intrusive_ptr<ICodecFactory> factory =
        Core::CoreManager::Instance().GetCodecFactory();
    const std::string name = AcceleratorTypeToImplName(type);
    const List entries = factory ? entriesForImpl<side>(*factory, name) : List();
    return !entries.empty();
}

// Declaration order is clean-up order in reverse: name, list, factory.
template <Side side> bool nameListTest(AcceleratorType type) {
    const boost::intrusive_ptr<ICodecFactory> factory =
        Core::CoreManager::Instance().GetCodecFactory();
    const List names = factory ? implNames<side>(*factory) : List();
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
    return codecListTest<Side::Decoder>(type) || codecListTest<Side::Encoder>(type);
}

bool IsAcceleratorImplListed(AcceleratorType type) {
    return nameListTest<Side::Decoder>(type) || nameListTest<Side::Encoder>(type);
}

bool IsAcceleratorDecoderAvailable(AcceleratorType type) {
    return codecListTest<Side::Decoder>(type);
}

bool IsAcceleratorEncoderAvailable(AcceleratorType type) {
    return codecListTest<Side::Encoder>(type);
}

bool IsAcceleratorDecoderImplListed(AcceleratorType type) {
    return nameListTest<Side::Decoder>(type);
}

bool IsAcceleratorEncoderImplListed(AcceleratorType type) {
    return nameListTest<Side::Encoder>(type);
}

bool HasAcceleratorDecoders(AcceleratorType type) { return IsAcceleratorDecoderAvailable(type); }

bool HasAcceleratorEncoders(AcceleratorType type) { return IsAcceleratorEncoderAvailable(type); }

} // namespace Zorvel::App::AccelerationHelper
