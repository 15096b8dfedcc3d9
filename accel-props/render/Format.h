// The formats the program writes, named once: the command line parses a
// name into one of these, and each command renders its model in it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace accelprops {

enum class Format : std::uint8_t {
    Table,     // aligned text for people
    Json,      // one JSON document for machines
    JsonLines, // one JSON line per machine (the summary)
    Html,      // one self-contained page for people
};

// The names the command line gives them, e.g. "jsonl".
inline constexpr std::array<std::pair<std::string_view, Format>, 4> kFormatNames = {{
    {"table", Format::Table},
    {"json", Format::Json},
    {"jsonl", Format::JsonLines},
    {"html", Format::Html},
}};

} // namespace accelprops
