// The reasons' stable codes.
#include "explaining/ReasonCodes.h"

#include <string>
#include <utility>

namespace accelprops {

std::string_view reasonCode(Reason reason) {
    switch (reason) {
    case Reason::DecodersFiled:
        return "decoders-filed";
    case Reason::EncodersFiled:
        return "encoders-filed";
    case Reason::NothingFiled:
        return "nothing-filed";
    case Reason::NullFactory:
        return "null-factory";
    case Reason::NotListed:
        return "not-listed";
    case Reason::NothingFiledNorListed:
        return "nothing-filed-nor-listed";
    case Reason::EveryEntryRefused:
        return "every-entry-refused";
    case Reason::PartlyEnabled:
        return "partly-enabled";
    case Reason::AllPermitted:
        return "all-permitted";
    case Reason::HostThrew:
        return "host-threw";
    case Reason::Interrupted:
        return "interrupted";
    }
    return "";
}

std::optional<Reason> reasonOfCode(std::string_view code) {
    for (const Reason reason : kReasons) {
        if (reasonCode(reason) == code) {
            return reason;
        }
    }
    return std::nullopt;
}

} // namespace accelprops
