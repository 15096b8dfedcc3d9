// The queries of the codec factory's decoder and encoder lists per accelerator.
#include "App/AccelerationHelper/CodecFactoryQueries.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The bytes at `bytes` as one word, read without regard to alignment.
template <class Word> Word loadWord(const char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Same as `listed == name`, as two words up to 8 bytes: the 2 % bound needs it (performance.md).
inline bool sameName(const std::string& listed, const std::string& name) {
    const std::size_t size = name.size();
    if (listed.size() != size) {
        return false;
    }
    const char* a = listed.data();
    const char* b = name.data();
    if (size >= 4 && size <= 8) {
        return loadWord<std::uint32_t>(a) == loadWord<std::uint32_t>(b) &&
               loadWord<std::uint32_t>(a + size - 4) == loadWord<std::uint32_t>(b + size - 4);
    }
    if (size >= 2 && size < 4) {
        return loadWord<std::uint16_t>(a) == loadWord<std::uint16_t>(b) &&
               loadWord<std::uint16_t>(a + size - 2) == loadWord<std::uint16_t>(b + size - 2);
    }
    if (size < 2) {
        return size == 0 || *a == *b;
    }
    return listed == name;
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
