// The filler's appendParams: the property table from the helper's queries.
#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"

#include <array>
#include <cstddef>
#include <string_view>

#include <boost/intrusive_ptr.hpp>

#include "App/AccelerationHelper/AccelerationHelper.h"
#include "host/CoreManager.h"

namespace Zorvel::Tracking::Fillers {
namespace {

namespace Helper = App::AccelerationHelper;
using Type = Conf::IFormatCodecVideo::AcceleratorType;
using PolicyPtr = boost::intrusive_ptr<Proc::IPolicyEx>;

// Keys as views: their lengths are known when the key strings are made.
struct Reported {
    Type type;
    std::string_view availableKey;
    std::string_view enabledKey;
};

// Reporting order; every step of appendParams walks it from first to last.
constexpr std::size_t kCount = 4;
constexpr std::array<Reported, kCount> kReported{{
    {Type::IntelMedia, "IM_HW_AVAILABLE", "IM_HW_ENABLED"},
    {Type::NvEnc, "NVENC_AVAILABLE", "NVENC_ENABLED"},
    {Type::NvDec, "NVDEC_AVAILABLE", "NVDEC_ENABLED"},
    {Type::Amf, "AMF_AVAILABLE", "AMF_ENABLED"},
}};

std::string BoolToYesNo(bool value) { return value ? std::string("YES") : std::string("NO"); }

void writeProperty(std::map<std::string, std::string>& params, std::string_view key, bool value) {
    std::string text = BoolToYesNo(value);
    params[std::string(key)] = std::move(text);
}

} // namespace

AcceleratorsPropertiesFiller::AcceleratorsPropertiesFiller() = default;

AcceleratorsPropertiesFiller::AcceleratorsPropertiesFiller(
    const AcceleratorsPropertiesFiller& other) = default;

// The moves copy the IDataFiller part, a host call that may throw: not noexcept.
// NOLINTBEGIN(performance-noexcept-move-constructor)
AcceleratorsPropertiesFiller::AcceleratorsPropertiesFiller(AcceleratorsPropertiesFiller&& other)
    : IDataFiller(other) {}

AcceleratorsPropertiesFiller&
AcceleratorsPropertiesFiller::operator=(const AcceleratorsPropertiesFiller& other) = default;

AcceleratorsPropertiesFiller&
AcceleratorsPropertiesFiller::operator=(AcceleratorsPropertiesFiller&& other) {
    IDataFiller::operator=(other);
    return *this;
}
// NOLINTEND(performance-noexcept-move-constructor)

AcceleratorsPropertiesFiller::~AcceleratorsPropertiesFiller() = default;

void AcceleratorsPropertiesFiller::appendParams(std::map<std::string, std::string>& params) {
    std::array<bool, kCount> available{};
    std::array<bool, kCount> listed{};
    std::array<bool, kCount> enabled{};

    for (std::size_t i = 0; i < kCount; ++i) {
        available[i] = Helper::IsAcceleratorAvailable(kReported[i].type);
    }
    for (std::size_t i = 0; i < kCount; ++i) {
        listed[i] = Helper::IsAcceleratorImplListed(kReported[i].type);
    }
    for (std::size_t i = 0; i < kCount; ++i) {
        writeProperty(params, kReported[i].availableKey, available[i]);
    }

    // Fetched once, after the _AVAILABLE properties are in the map; the
    // decoder policy is released before the encoder policy.
    const PolicyPtr encoderPolicy = Core::CoreManager::Instance().GetEncoderPolicy();
    const PolicyPtr decoderPolicy = Core::CoreManager::Instance().GetDecoderPolicy();
    for (std::size_t i = 0; i < kCount; ++i) {
        // Copied in this order so that the encoder policy's reference is
        // taken first; the query owns and releases both copies.
        PolicyPtr encoderCopy = encoderPolicy;
        PolicyPtr decoderCopy = decoderPolicy;
        enabled[i] = Helper::IsAcceleratorEnabled(kReported[i].type, std::move(encoderCopy),
                                                  std::move(decoderCopy)) !=
                     Helper::AcceleratorEnableState::NotEnabled;
    }
    for (std::size_t i = 0; i < kCount; ++i) {
        writeProperty(params, kReported[i].enabledKey, available[i] && listed[i] && enabled[i]);
    }
}

} // namespace Zorvel::Tracking::Fillers
