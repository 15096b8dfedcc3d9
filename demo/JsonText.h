// Reading JSON text into a document, for input that may be hostile: the text
// is parsed as it is read, the first defect is reported with its line and
// column without reading on, nesting and size are limited, and memory stays
// proportional to the text.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace accelprops {

// Deeper nesting than any host profile needs is refused.
inline constexpr std::size_t kMaxJsonDepth = 8;

// A longer text is refused: 64 MiB, beyond every profile a host needs
// (docs/host-profiles.md), and within the memory a run may take.
inline constexpr std::size_t kMaxJsonBytes = std::size_t{64} << 20;

// Gives up to `size` bytes at `into` and the number given; 0 at the end.
// Throws BadInput when the source cannot be read.
using ReadBytes = std::function<std::size_t(char* into, std::size_t size)>;

// Parses the text that `read` gives; `origin` names it in messages. Throws
// BadInput for malformed JSON (a NUL byte included), nesting deeper than
// kMaxJsonDepth, text longer than kMaxJsonBytes, a number that no double
// holds, and a key that appears twice in one object (named by its path).
nlohmann::json parseJson(const ReadBytes& read, std::string_view origin);
nlohmann::json parseJson(std::string_view text, std::string_view origin);

} // namespace accelprops
