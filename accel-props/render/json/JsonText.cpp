// JSON written directly, escaped as nlohmann's serializer escapes it.
#include "render/json/JsonText.h"

#include <array>
#include <charconv>

namespace accelprops {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Whether a byte stands for itself in a string: printable ASCII but " and
// \. A table, one look-up a byte: the JSON Lines repeat every name of a
// profile's facts (the bound of no more cost than the table's beside the
// bytes written).
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    for (std::size_t byte = 0x20; byte < 0x80; ++byte) {
        plain[byte] = byte != '"' && byte != '\\';
    }
    return plain;
}();

// How many bytes from `at` make one well-formed UTF-8 sequence of `text`
// (RFC 3629), its first byte not ASCII; or, negated, how many bytes lead
// one that is not (at least its first byte).
long sequence(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char first = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80; // the second byte's range
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return -1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size() || byte(i) < (i == 1 ? low : 0x80) ||
            byte(i) > (i == 1 ? high : 0xBF)) {
            return -static_cast<long>(i);
        }
    }
    return static_cast<long>(length);
}

// `text` in double quotes as nlohmann's serializer writes it (ensure_ascii
// off, error_handler_t::replace): " and \ and the control bytes escaped,
// \b \f \n \r \t short, the others as \u00xx; every other well-formed
// sequence as it is; the bytes that lead a sequence that is not well formed
// replaced by one U+FFFD, the byte that breaks it read again.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // A run of bytes written as they are, at once.
        const std::size_t start = i;
        while (i < text.size() && kPlain[static_cast<unsigned char>(text[i])]) {
            ++i;
        }
        out.append(text, start, i - start);
        if (i == text.size()) {
            break;
        }
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const long n = sequence(text, i);
            if (n > 0) {
                out.append(text, i, static_cast<std::size_t>(n));
            } else {
                out += kReplacement;
            }
            i += static_cast<std::size_t>(n > 0 ? n : -n);
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                constexpr std::string_view kHex = "0123456789abcdef";
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

void JsonLine::item() {
    if (!first_) {
        text_ += ',';
    }
    first_ = false;
}

JsonLine& JsonLine::open() {
    item();
    text_ += '{';
    first_ = true;
    return *this;
}

JsonLine& JsonLine::close() {
    text_ += '}';
    first_ = false;
    return *this;
}

JsonLine& JsonLine::openArray() {
    item();
    text_ += '[';
    first_ = true;
    return *this;
}

JsonLine& JsonLine::closeArray() {
    text_ += ']';
    first_ = false;
    return *this;
}

JsonLine& JsonLine::key(std::string_view name) {
    item();
    appendQuoted(text_, name);
    text_ += ':';
    first_ = true;
    return *this;
}

JsonLine& JsonLine::string(std::string_view text) {
    item();
    appendQuoted(text_, text);
    return *this;
}

JsonLine& JsonLine::number(std::uint64_t n) {
    item();
    std::array<char, 20> digits{};
    auto* const end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    text_.append(digits.data(), end);
    return *this;
}

JsonLine& JsonLine::boolean(bool b) {
    item();
    text_ += b ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::null() {
    item();
    text_ += "null";
    return *this;
}

} // namespace accelprops
