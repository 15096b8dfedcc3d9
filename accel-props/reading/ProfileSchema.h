// The host profile format as a JSON Schema (docs/host-profile.schema.json,
// compiled into the program), and checking a profile against it.
#pragma once

#include <string_view>

namespace accelprops {

class JsonDocument;

// The schema's text, as shipped in docs/.
std::string_view profileSchemaText();

// Throws BadInput naming the first value that the schema refuses, by its
// path, and what is wrong with it.
void checkProfileSchema(const JsonDocument& profile, std::string_view origin);

} // namespace accelprops
