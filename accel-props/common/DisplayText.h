// How the program shows text that comes from a profile or from the host:
// quoted with escapes, as is when plain, or kept to one line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace accelprops {

// `text` in double quotes; bytes outside printable ASCII, '"' and '\' escaped
// (as \xNN, \" and \\). Names in the explanations, the host's messages.
std::string inQuotes(std::string_view text);

// `text` as is when it is printable ASCII without spaces at its ends, else
// inQuotes(): the cells of the table.
std::string shown(std::string_view text);

// A value of a map as the summary shows it: shown(), but quoted too when it
// begins with '(' so that no value reads as the summary's own words;
// "(none)" for a key the map does not hold, and "(pre-filled, not written) "
// before a value that the filler left as the profile filled it.
std::string heldValue(const std::optional<std::string>& value, bool written);

// `text` as it is: for a message that needs no escapes where it is shown.
inline std::string verbatim(std::string_view text) { return std::string(text); }

// `text` with its control bytes escaped as \xNN and nothing else changed:
// a message of one line for standard error.
std::string oneLine(std::string_view text);

} // namespace accelprops
