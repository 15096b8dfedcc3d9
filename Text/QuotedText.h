// The one rule by which the simulated host's call texts and accel-props
// quote a name: text in double quotes, '"' as \", '\' as \\ and every other
// byte outside printable ASCII as \xNN.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace Zorvel::Text {

// The bytes that a quoted text keeps as they are, '"' and '\' aside.
constexpr bool printable(unsigned char byte) { return byte >= 0x20 && byte < 0x7f; }

// Appends `byte` as \xNN, in lowercase hex.
inline void appendHexEscape(std::string& out, unsigned char byte) {
    constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += "\\x";
    out += kHex[byte >> 4U];
    out += kHex[byte & 0xfU];
}

// `text` in double quotes; bytes outside printable ASCII as \xNN, '"' as \"
// and '\' as \\.
inline std::string quoted(std::string_view text) {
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
            appendHexEscape(out, byte);
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
    return out;
}

} // namespace Zorvel::Text
