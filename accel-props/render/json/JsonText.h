// JSON values as the program writes them: laid out as nlohmann::json lays
// them out, with bytes that are not UTF-8 replaced by U+FFFD rather than
// refused, so that a name of any bytes from a profile can be written.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace accelprops {

// `value` indented by `indent` spaces a level; -1: on one line.
inline std::string jsonText(const nlohmann::ordered_json& value, int indent = 2) {
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace accelprops
