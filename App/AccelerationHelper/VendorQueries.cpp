// The queries answered by the vendors' support singletons.
#include "App/AccelerationHelper/VendorQueries.h"

#include <glog/logging.h>

#include "host/AMFManager.h"
#include "host/NvidiaManager.h"

namespace Zorvel::App::AccelerationHelper {
namespace {

using Type = Conf::IFormatCodecVideo::AcceleratorType;

// Records name this module as their source, with fixed lines that readers
// of the host's logs search for; they must not move with the code.
constexpr const char* kLogSource = "AccelerationHelper";
// Two of the messages below have the same text, so only this number tells their records apart: 77
// here, 121 for the driver query.
constexpr int kSupportImprovableLine = 77;
constexpr int kAmfUpdateLine = 95;
constexpr int kNvidiaUpdateLine = 106;
constexpr int kDisabledByDriverLine = 121;

// Builds the glog message directly because the LOG macro would stamp the real file and line. The
// record is sent when `message` is destroyed on return.
void logError(int line, const char* text) {
    google::LogMessage message(kLogSource, line, google::GLOG_ERROR);
    message.stream() << text;
}

} // namespace

// Initialisation is checked before the type, so even a query for AMF logs an error while
// NvidiaManager is not initialised.
bool IsAcceleratorDisabledByDriver(Type type) {
    const NvidiaManager& nvidia = NvidiaManager::Instance();
    if (!nvidia.isInitialized()) {
        logError(kDisabledByDriverLine, "NvidiaManager is not initialized.");
        return false;
    }
    if (type != Type::NvEnc) {
        return false;
    }
    return nvidia.AccelerationAvailable() && nvidia.AccelerationDisabledByDriver();
}

// Here the type is checked first: only the manager that the type concerns is asked or logged
// about, and NvDec or IntelMedia touches neither.
bool IsAcceleratorUpdateNeeded(Type type) {
    if (type == Type::Amf) {
        if (Proc::AMF::AMFManager::Instance().Initialized()) {
            return Proc::AMF::AMFManager::Instance().NeedsToUpdate();
        }
        logError(kAmfUpdateLine, "AMFManager not initialized.");
        return false;
    }
    if (type != Type::NvEnc) {
        return false;
    }
    const NvidiaManager& nvidia = NvidiaManager::Instance();
    if (nvidia.isInitialized()) {
        return nvidia.NeedToUpdate();
    }
    logError(kNvidiaUpdateLine, "NvidiaManager not initialized.");
    return false;
}

bool IsAcceleratorSupportImprovable(Type type) {
    const NvidiaManager& nvidia = NvidiaManager::Instance();
    if (!nvidia.isInitialized()) {
        logError(kSupportImprovableLine, "NvidiaManager is not initialized.");
        return false;
    }
    if (type != Type::NvEnc) {
        return false;
    }
    // An encoder that is already available gives false without asking SupportCanBeImproved.
    return !nvidia.EncoderAvailable() && nvidia.SupportCanBeImproved();
}

} // namespace Zorvel::App::AccelerationHelper
