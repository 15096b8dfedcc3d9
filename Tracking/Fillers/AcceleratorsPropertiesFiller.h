// The tracking-layer data filler that reports, for four hardware video
// accelerators, whether the media core offers them (_AVAILABLE) and whether
// they are listed and permitted by its policies (_ENABLED), as "YES"/"NO".
#pragma once

#include <map>
#include <string>

#include "Tracking/Fillers/Export.h"
#include "host/IDataFiller.h"

namespace Zorvel::Tracking::Fillers {

class ZORVEL_FILLERS_API AcceleratorsPropertiesFiller : public IDataFiller {
public:
    AcceleratorsPropertiesFiller();
    // The filler holds no data: moving is copying the IDataFiller part, a
    // host call that may throw, hence not noexcept.
    AcceleratorsPropertiesFiller(const AcceleratorsPropertiesFiller& other);
    // NOLINTBEGIN(performance-noexcept-move-constructor)
    AcceleratorsPropertiesFiller(AcceleratorsPropertiesFiller&& other);
    AcceleratorsPropertiesFiller& operator=(const AcceleratorsPropertiesFiller& other);
    AcceleratorsPropertiesFiller& operator=(AcceleratorsPropertiesFiller&& other);
    // NOLINTEND(performance-noexcept-move-constructor)
    ~AcceleratorsPropertiesFiller() override;

    // Writes IM_HW, NVENC, NVDEC and AMF _AVAILABLE then _ENABLED into
    // `params`, replacing earlier values under those keys and touching no
    // other key. Host exceptions pass through unchanged; what was written
    // before one stays, and every host reference taken is given back.
    void appendParams(std::map<std::string, std::string>& params) override;
};

} // namespace Zorvel::Tracking::Fillers
