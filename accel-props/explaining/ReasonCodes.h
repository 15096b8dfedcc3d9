// The stable names of the reasons (Explanation.h) and the facts each rests
// on, as data for machines: the report's "reasons", the summary and the
// diff read them. docs/host-profiles.md lists the vocabulary.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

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

// The facts of one property: the answers about its accelerator that the
// reasons rest on (name, entries filed and refused per side, the entries
// judged when read with Detail::Entries, the side that lists the name, the
// null handles, the call the host threw from, a value the answers do not
// account for).
nlohmann::ordered_json factsJson(const Explanations& run, const AcceleratorExplanation& accelerator,
                                 const Explanation& property);

// One property's entry in the report's "reasons": {"code": ..., "facts": ...}.
nlohmann::ordered_json reasonJson(const Explanations& run,
                                  const AcceleratorExplanation& accelerator,
                                  const Explanation& property);

} // namespace accelprops
