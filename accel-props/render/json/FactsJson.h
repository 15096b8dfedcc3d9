// The facts that a property's reason rests on, as the JSON formats write
// them: the report's "reasons" and the summary's JSON Lines.
#pragma once

#include <nlohmann/json.hpp>

#include "explaining/Explanation.h"
#include "render/json/JsonText.h"

namespace accelprops {

// The facts of one property: the answers about its accelerator that the
// reasons rest on (name, entries filed and refused per side, the entries
// judged when read with Detail::Entries, the side that lists the name, the
// null handles, the call the host threw from, a value the answers do not
// account for).
nlohmann::ordered_json factsJson(const Explanations& run, const AcceleratorExplanation& accelerator,
                                 const Explanation& property);

// The same facts written to `line`, the same bytes as
// jsonText(factsJson(...), -1): the summary's JSON Lines.
void writeFacts(JsonLine& line, const Explanations& run, const AcceleratorExplanation& accelerator,
                const Explanation& property);

// One property's entry in the report's "reasons": {"code": ..., "facts": ...}.
nlohmann::ordered_json reasonJson(const Explanations& run,
                                  const AcceleratorExplanation& accelerator,
                                  const Explanation& property);

} // namespace accelprops
