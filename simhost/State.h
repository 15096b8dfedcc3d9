// What the simulated host answers: the media core's lists and policies, and
// the vendor support singletons.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace simhost {

using Names = std::vector<std::string>;

struct MediaCore {
    // AcceleratorTypeToImplName: the name per accelerator value; "" for others.
    std::map<std::int32_t, std::string> implNames;
    // GetDecoderImplNames(0) / GetEncoderImplNames(0); any other selector
    // gives an empty list.
    Names decoderImplNames;
    Names encoderImplNames;
    // GetDecodersForImpl / GetEncodersForImpl, keyed by implementation name.
    std::map<std::string, Names> decoders;
    std::map<std::string, Names> encoders;
    // (entry, implementation name) pairs for which a policy's IsImplDisabled
    // answers true; every other pair is permitted.
    std::set<std::pair<std::string, std::string>> encoderDisabled;
    std::set<std::pair<std::string, std::string>> decoderDisabled;
    // CoreManager hands out null handles instead of the objects.
    bool nullFactory = false;
    bool nullEncoderPolicy = false;
    bool nullDecoderPolicy = false;
};

struct Nvidia {
    bool initialized = true;
    bool accelerationAvailable = false;
    bool accelerationDisabledByDriver = false;
    bool encoderAvailable = false;
    bool supportCanBeImproved = false;
    bool needToUpdate = false;
};

struct Amf {
    bool initialized = true;
    bool needsToUpdate = false;
};

} // namespace simhost
