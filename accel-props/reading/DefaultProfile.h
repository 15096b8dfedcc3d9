// The host profile used when the command line names none: a plausible
// machine, compiled into the program from DefaultProfile.json.
#pragma once

#include <string_view>

namespace accelprops {

std::string_view defaultProfileText();

// What messages about the default profile call it in place of a file name.
inline constexpr std::string_view kDefaultProfileName = "<default profile>";

} // namespace accelprops
