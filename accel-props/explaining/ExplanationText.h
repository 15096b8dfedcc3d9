// The explanations (Explanation.h) rendered for the report: each reason as
// one line of text.
#pragma once

#include <map>
#include <string>

#include "explaining/Explanation.h"

namespace accelprops {

// E.g. `1 of 3 entries permitted (partly enabled); refused: "h264_mfx",
// "hevc_mfx" by the decoder policy`.
std::string reasonText(const Explanations& run, const AcceleratorExplanation& accelerator,
                       const Explanation& property);

// Each of the filler's eight keys with its reason's text, in the map's order.
std::map<std::string, std::string> reasonTexts(const Explanations& run);

} // namespace accelprops
