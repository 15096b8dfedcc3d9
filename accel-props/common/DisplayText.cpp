// The program's quoting rules for text it shows.
#include "common/DisplayText.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace accelprops {
namespace {

bool printable(unsigned char byte) { return byte >= 0x20 && byte < 0x7f; }

void appendEscaped(std::string& out, unsigned char byte) {
    constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += "\\x";
    out += kHex[byte >> 4U];
    out += kHex[byte & 0xfU];
}

} // namespace

std::string inQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    // Runs of plain bytes appended whole: the 10 s bound on 150 KB names.
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c != '"' && c != '\\' && printable(byte)) {
            continue;
        }
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            appendEscaped(out, byte);
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
    return out;
}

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
            appendEscaped(line, byte);
        } else {
            line += c;
        }
    }
    return line;
}

} // namespace accelprops
