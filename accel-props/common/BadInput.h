// The error of a command line or host profile that the program cannot use:
// reported as one line on standard error with exit status 2. A message
// quotes the input by short excerpts, so that its length does not grow
// with the input.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "common/DisplayText.h"

namespace accelprops {

struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file, directory or list that cannot be read: "PATH: cannot be read: why".
[[noreturn]] inline void cannotRead(std::string_view origin, const std::error_code& error) {
    throw BadInput(std::string(origin) +
                   ": cannot be read: " + (error ? error.message() : std::string("read error")));
}
[[noreturn]] inline void cannotRead(std::string_view origin, int error) {
    cannotRead(origin, std::error_code(error, std::generic_category()));
}

// The most bytes of the input that one excerpt in a message shows.
inline constexpr std::size_t kExcerptBytes = 200;

// What marks an excerpt as cut: " (N bytes left out)".
inline std::string leftOut(std::size_t bytes) {
    return " (" + std::to_string(bytes) + " bytes left out)";
}

// `text` as a message quotes a name or string of the input: in double quotes
// with inQuotes' escapes, cut after kExcerptBytes bytes, which
// "..." and the count of the bytes left out mark: "abc..." (5 bytes left out).
inline std::string quotedExcerpt(std::string_view text) {
    if (text.size() <= kExcerptBytes) {
        return inQuotes(text);
    }
    std::string quoted = inQuotes(text.substr(0, kExcerptBytes));
    quoted.insert(quoted.size() - 1, "...");
    return quoted + leftOut(text.size() - kExcerptBytes);
}

// `text`, which needs no escapes (a number as written), cut the same way.
inline std::string excerpt(std::string_view text) {
    if (text.size() <= kExcerptBytes) {
        return std::string(text);
    }
    return std::string(text.substr(0, kExcerptBytes)) + "..." +
           leftOut(text.size() - kExcerptBytes);
}

} // namespace accelprops
