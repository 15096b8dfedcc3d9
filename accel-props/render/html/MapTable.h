// A map of strings as a page's table: its first entries, each key and value
// in a cell, and a note of how many more the text and JSON formats list.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace accelprops {

// Appends the table of `map`'s first `limit` entries, `<table` followed by
// `attributes` (` class="params"`, or empty), each key and value shown by
// `cell`, and the note when `map` holds more.
inline void appendMapTable(std::string& page, const std::map<std::string, std::string>& map,
                           std::string_view attributes, std::size_t limit,
                           std::string (*cell)(std::string_view)) {
    page += "<table";
    page += attributes;
    page += ">\n<thead><tr><th scope=\"col\">Key</th><th "
            "scope=\"col\">Value</th></tr></thead>\n<tbody>\n";
    std::size_t shown = 0;
    for (const auto& [key, value] : map) {
        if (shown++ == limit) {
            break;
        }
        page += "<tr><td>" + cell(key) + "</td><td>" + cell(value) + "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    if (map.size() > limit) {
        page += "<p class=\"note\">" + std::to_string(map.size() - limit) +
                " more entries left out; the text and JSON formats list them all.</p>\n";
    }
}

} // namespace accelprops
