// The facts that a property's reason rests on, as the JSON formats write
// them: the report's "reasons" and the summary's JSON Lines.
#pragma once

#include <cstddef>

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

// Where the facts that rest on one accelerator's answers alone were written
// in a line: the members of its two keys' facts but "thrown" and "mapHolds".
struct FactsCopy {
    const AcceleratorExplanation* of = nullptr;
    std::size_t from = 0;
    std::size_t to = 0;
};

// The same facts written to `line`, the same bytes as
// jsonText(factsJson(...), -1): the summary's JSON Lines. With `copy`, the
// answers of the accelerator it names are copied from where they were
// written, and of another accelerator noted there: its keys come one after
// the other in the map's order (JSON Lines within 10 % of the json
// summary's cost).
void writeFacts(JsonLine& line, const Explanations& run, const AcceleratorExplanation& accelerator,
                const Explanation& property, FactsCopy* copy = nullptr);

// One property's entry in the report's "reasons": {"code": ..., "facts": ...}.
nlohmann::ordered_json reasonJson(const Explanations& run,
                                  const AcceleratorExplanation& accelerator,
                                  const Explanation& property);

} // namespace accelprops
