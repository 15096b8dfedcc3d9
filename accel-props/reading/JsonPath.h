// JSON paths as the program's messages write them: `codecFactory.decoders`,
// `codecFactory.encoders.nvenc[1]`, `params["OS NAME"]`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "common/BadInput.h"

namespace accelprops {

// The path of member `key` of the object at `path` ("" is the root); a key
// longer than an excerpt is quoted and cut (BadInput.h).
inline std::string memberPath(const std::string& path, const std::string& key) {
    const bool plain = !key.empty() && key.size() <= kExcerptBytes &&
                       std::all_of(key.begin(), key.end(), [](char c) {
                           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                  (c >= '0' && c <= '9') || c == '_' || c == '-';
                       });
    if (!plain) {
        return path + "[" + quotedExcerpt(key) + "]";
    }
    return path.empty() ? key : path + "." + key;
}

// The path of item `index` of the array at `path`.
inline std::string itemPath(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

} // namespace accelprops
