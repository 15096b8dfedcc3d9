// Reading JSON text into a document, for files that may be hostile: the
// first defect in the text is reported with its line and column, nesting
// is limited, and memory stays proportional to the text.
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace accelprops {

// Deeper nesting than any host profile needs is refused.
inline constexpr std::size_t kMaxJsonDepth = 8;

// Parses `text`; `origin` names it in messages. Throws BadInput for
// malformed JSON, nesting deeper than kMaxJsonDepth, a number that no double
// holds, and a key that appears twice in one object (named by its path).
nlohmann::json parseJson(std::string_view text, std::string_view origin);

} // namespace accelprops
