// Escaping for HTML pages: markup as character references, and what could
// hide or reorder text as visible escapes.
#include "render/html/HtmlText.h"

#include <cstdint>
#include <optional>
#include <string>

namespace accelprops {
namespace {

// Bytes in lower case, as the text report writes them; code points in upper
// case, as U+202E is written.
constexpr char kHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// The code point of the UTF-8 sequence at `text[at]` and its length, or
// nullopt for a byte that starts no valid sequence (overlong forms,
// surrogates and values beyond U+10FFFF included).
struct Decoded {
    char32_t code;
    std::size_t length;
};
std::optional<Decoded> decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[at + k]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return Decoded{lead, 1};
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1FU, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0FU, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07U, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0U) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6U) | (byte(k) & 0x3FU);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    return Decoded{code, length};
}

// Code points that are invisible, reorder text or mean nothing: controls,
// bidirectional controls, zero-width and other default-ignorable format
// characters, separators that break lines, private use and noncharacters.
bool unusual(char32_t c) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range kRanges[] = {
        {0x0000, 0x001F},    {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
        {0x061C, 0x061C},    {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
        {0x200B, 0x200F},    {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
        {0xE000, 0xF8FF},    {0xFDD0, 0xFDEF},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
        {0xFFF0, 0xFFFB},    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
        {0xF0000, 0x10FFFF},
    };
    if ((c & 0xFFFEU) == 0xFFFE) { // U+FFFE and U+FFFF of every plane
        return true;
    }
    for (const Range& range : kRanges) {
        if (c >= range.first && c <= range.last) {
            return true;
        }
    }
    return false;
}

void appendByteEscape(std::string& out, std::uint8_t byte) {
    out += "\\x";
    out += kHex[byte >> 4U];
    out += kHex[byte & 0xFU];
}

void appendCodeEscape(std::string& out, char32_t code) {
    out += "\\u{";
    std::size_t digits = 4;
    while (digits < 6 && (code >> (4 * digits)) != 0) {
        ++digits;
    }
    for (std::size_t k = digits; k-- > 0;) {
        out += kUpperHex[(code >> (4 * k)) & 0xFU];
    }
    out += '}';
}

// Appends the character reference of a markup character; false for others.
bool appendMarkup(std::string& out, char c) {
    switch (c) {
    case '&':
        out += "&amp;";
        return true;
    case '<':
        out += "&lt;";
        return true;
    case '>':
        out += "&gt;";
        return true;
    case '"':
        out += "&quot;";
        return true;
    case '\'':
        out += "&#39;";
        return true;
    default:
        return false;
    }
}

// The length of the run at the front of `text` of printable ASCII that is
// not markup, which both forms copy as it is. Copying runs rather than bytes
// keeps the folder of machine pages within its bound of three summaries.
struct PlainBytes {
    bool is[256] = {};
    constexpr PlainBytes() {
        for (int c = 0x20; c <= 0x7E; ++c) {
            is[c] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
        }
    }
};
constexpr PlainBytes kPlain;

std::size_t plainRun(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() && kPlain.is[static_cast<unsigned char>(text[length])]) {
        ++length;
    }
    return length;
}

} // namespace

void appendHtmlText(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    bool inEscape = false;
    const auto escaping = [&](bool on) {
        if (on != inEscape) {
            out += on ? "<span class=\"esc\">" : "</span>";
            inEscape = on;
        }
    };
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t run = plainRun(text.substr(at)); run != 0) {
            escaping(false);
            out.append(text, at, run);
            at += run;
            continue;
        }
        const std::optional<Decoded> decoded = decode(text, at);
        if (!decoded) {
            escaping(true);
            appendByteEscape(out, static_cast<std::uint8_t>(text[at]));
            ++at;
            continue;
        }
        if (unusual(decoded->code)) {
            escaping(true);
            if (decoded->code < 0x80) {
                appendByteEscape(out, static_cast<std::uint8_t>(decoded->code));
            } else {
                appendCodeEscape(out, decoded->code);
            }
        } else {
            escaping(false);
            if (decoded->length != 1 || !appendMarkup(out, text[at])) {
                out.append(text, at, decoded->length);
            }
        }
        at += decoded->length;
    }
    escaping(false);
}

void appendHtmlExact(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t run = plainRun(text.substr(at)); run != 0) {
            out.append(text, at, run);
            at += run;
            continue;
        }
        const std::optional<Decoded> decoded = decode(text, at);
        if (!decoded || decoded->code == 0) {
            out += "&#xFFFD;";
            at += decoded ? decoded->length : 1;
            continue;
        }
        const char c = text[at];
        if (decoded->length != 1) {
            out.append(text, at, decoded->length);
        } else if (c < 0x20 && c != '\n') {
            out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        } else if (!appendMarkup(out, c)) {
            out += c;
        }
        at += decoded->length;
    }
}

} // namespace accelprops
