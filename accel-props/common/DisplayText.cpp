// The program's quoting rules for text it shows.
#include "common/DisplayText.h"

#include <algorithm>

#include "Text/QuotedText.h"

namespace accelprops {

using Zorvel::Text::appendHexEscape;
using Zorvel::Text::printable;

std::string inQuotes(std::string_view text) { return Zorvel::Text::quoted(text); }

std::string shown(std::string_view text) {
    const bool plain = !text.empty() && text.front() != ' ' && text.back() != ' ' &&
                       std::all_of(text.begin(), text.end(),
                                   [](char c) { return printable(static_cast<unsigned char>(c)); });
    return plain ? std::string(text) : inQuotes(text);
}

std::string heldValue(const std::optional<std::string>& value, bool written) {
    if (!value) {
        return "(none)";
    }
    std::string text = shown(*value);
    if (text.front() == '(') {
        text = inQuotes(*value);
    }
    return written ? text : "(pre-filled, not written) " + text;
}

std::string oneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            appendHexEscape(line, byte);
        } else {
            line += c;
        }
    }
    return line;
}

} // namespace accelprops
