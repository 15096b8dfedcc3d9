// The stable names of the reasons (Explanation.h), as data for machines:
// the report's "reasons", the summary and the diff name reasons by them.
// docs/host-profiles.md lists the vocabulary.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "explaining/Explanation.h"

namespace accelprops {

// Every reason, in the order of the codes' numbers.
inline constexpr std::array<Reason, 11> kReasons = {
    Reason::DecodersFiled,     Reason::EncodersFiled, Reason::NothingFiled,
    Reason::NullFactory,       Reason::NotListed,     Reason::NothingFiledNorListed,
    Reason::EveryEntryRefused, Reason::PartlyEnabled, Reason::AllPermitted,
    Reason::HostThrew,         Reason::Interrupted};

// E.g. "every-entry-refused".
std::string_view reasonCode(Reason reason);
// The reason of a code; nullopt for a code that is none.
std::optional<Reason> reasonOfCode(std::string_view code);

} // namespace accelprops
