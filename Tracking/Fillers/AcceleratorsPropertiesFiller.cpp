// The filler's appendParams: the property table from the helper's queries.
#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include <boost/intrusive_ptr.hpp>

#include "App/AccelerationHelper/AccelerationHelper.h"
#include "host/CoreManager.h"

namespace Zorvel::Tracking::Fillers {
namespace {

namespace Helper = App::AccelerationHelper;
using Type = Conf::IFormatCodecVideo::AcceleratorType;
using PolicyPtr = boost::intrusive_ptr<Proc::IPolicyEx>;

// Keys as views of their literals.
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
using Indices = std::make_index_sequence<kCount>;

inline std::string BoolToYesNo(bool value) {
    return value ? std::string("YES") : std::string("NO");
}

// Writes one key of each accelerator, the `_AVAILABLE` or the `_ENABLED`
// one as `key` picks. Each write makes its key from a literal of known length
// and moves the value in; the writes are unrolled at compile time so that the
// lengths are constants where the keys are made.
template <std::string_view Reported::*key, std::size_t... I>
void writeProperties(std::map<std::string, std::string>& params,
                     const std::array<bool, kCount>& values, std::index_sequence<I...>) {
    ((params[std::string(std::get<I>(kReported).*key)] = BoolToYesNo(values[I])), ...);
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
    std::array<bool, kCount> reported{};

    for (std::size_t i = 0; i < kCount; ++i) {
        available[i] = Helper::IsAcceleratorAvailable(kReported[i].type);
    }
    for (std::size_t i = 0; i < kCount; ++i) {
        listed[i] = Helper::IsAcceleratorImplListed(kReported[i].type);
    }
    writeProperties<&Reported::availableKey>(params, available, Indices());

    // Fetched once, after the _AVAILABLE properties are in the map; the
    // decoder policy is released before the encoder policy.
    const PolicyPtr encoderPolicy = Core::CoreManager::Instance().GetEncoderPolicy();
    const PolicyPtr decoderPolicy = Core::CoreManager::Instance().GetDecoderPolicy();
    for (std::size_t i = 0; i < kCount; ++i) {
        // Copied in this order so that the encoder policy's reference is
        // taken first; the query owns and releases both copies.
        PolicyPtr encoderCopy = encoderPolicy;
        PolicyPtr decoderCopy = decoderPolicy;
        const bool enabled = Helper::IsAcceleratorEnabled(kReported[i].type, std::move(encoderCopy),
                                                          std::move(decoderCopy)) !=
                             Helper::AcceleratorEnableState::NotEnabled;
        reported[i] = enabled && available[i] && listed[i];
    }
    writeProperties<&Reported::enabledKey>(params, reported, Indices());
}

} // namespace Zorvel::Tracking::Fillers
