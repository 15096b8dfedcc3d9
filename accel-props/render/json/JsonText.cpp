// JSON written directly, escaped as nlohmann's serializer escapes it.
#include "render/json/JsonText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

// Sixteen bytes of a string looked at at once where the processor has SSE2
// (every x86-64): JSON Lines within 10 % of the json summary's cost.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
# define ACCEL_PROPS_SSE2
# include <emmintrin.h>
# ifdef _MSC_VER
#  include <intrin.h>
# endif
#endif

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

// Whether none of eight bytes needs more than a copy (each printable ASCII
// but " and \): the plain runs of long names and entries eight bytes at a
// time (JSON Lines within 10 % of the json summary's cost).
template <typename Word> bool allPlain(Word w) {
    constexpr Word kOnes = ~Word{0} / 0xFF;
    constexpr Word kHigh = kOnes * 0x80;
    // A zero byte of `v`; of `w`, a byte below 0x20: exact as to whether there is any.
    const auto zero = [](Word v) -> Word { return (v - kOnes) & ~v & kHigh; };
    const Word control = (w - kOnes * 0x20) & ~w & kHigh;
    return ((w & kHigh) | control | zero(w ^ (kOnes * '"')) | zero(w ^ (kOnes * '\\'))) == 0;
}

// The `size` bytes from `in`, 4 to 16 of them, as two words that may
// overlap: copied to `out` when all are plain. Short strings and the ends
// of long ones without a byte at a time.
template <typename Word> bool copiedPlain(const char* in, std::size_t size, char* out) {
    Word first = 0;
    Word second = 0;
    std::memcpy(&first, in, sizeof first);
    std::memcpy(&second, in + size - sizeof second, sizeof second);
    if (!allPlain(first) || !allPlain(second)) {
        return false;
    }
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + size - sizeof second, &second, sizeof second);
    return true;
}

#ifdef ACCEL_PROPS_SSE2
// The index of the lowest bit set of `mask`, not 0.
std::size_t lowestBit(unsigned mask) {
# ifdef _MSC_VER
    unsigned long index = 0;
    _BitScanForward(&index, mask);
    return index;
# else
    return static_cast<std::size_t>(__builtin_ctz(mask));
# endif
}
#endif

} // namespace

// `text` in double quotes as nlohmann's serializer writes it (ensure_ascii
// off, error_handler_t::replace): " and \ and the control bytes escaped,
// \b \f \n \r \t short, the others as \u00xx; every other well-formed
// sequence as it is; the bytes that lead a sequence that is not well formed
// replaced by one U+FFFD, the byte that breaks it read again.
void JsonLine::quoted(std::string_view text) {
    // What is written is never shorter than the text and its quotes.
    if (limit_ != std::string::npos &&
        text.size() + 2 > limit_ - std::min(text_.size() + fill_, limit_)) {
        throw JsonLineTooLong("a JSON line longer than its limit");
    }
    // The most that one round of the loop writes, sixteen bytes, and the quote.
    constexpr std::size_t kRound = 17;
    char* out = room(kRound);
    const char* const last = buffer_.data() + kBuffer - kRound;
    *out++ = '"';
    const char* in = text.data();
    const char* const end = in + text.size();
    while (in != end) {
        if (out > last) {
            done(out);
            out = spill();
        }
#ifdef ACCEL_PROPS_SSE2
        // Sixteen bytes at once: copied, and as many kept as are plain.
        if (end - in >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            // Signed: the bytes from 0x80 on are below 0x20 too.
            const __m128i escaped =
                _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(escaped));
            const std::size_t plain = mask == 0 ? 16 : lowestBit(mask);
            in += plain;
            out += plain;
            if (mask == 0) {
                continue;
            }
        }
#endif
        const auto left = static_cast<std::size_t>(end - in);
#ifndef ACCEL_PROPS_SSE2
        // Eight bytes written as they are, at once.
        std::uint64_t eight = 0;
        if (left >= 16 && (std::memcpy(&eight, in, 8), allPlain(eight))) {
            std::memcpy(out, in, 8);
            in += 8;
            out += 8;
            continue;
        }
#endif
        // The last 4 to 15 bytes at once, when all are plain.
        if (left < 16 && left >= 4 &&
            (left >= 8 ? copiedPlain<std::uint64_t>(in, left, out)
                       : copiedPlain<std::uint32_t>(in, left, out))) {
            out += left; // all of the text written
            break;
        }
        const char c = *in;
        const auto byte = static_cast<unsigned char>(c);
        if (kPlain[byte]) {
            *out++ = *in++;
            continue;
        }
        if (byte >= 0x80) {
            const long n = sequence(text, static_cast<std::size_t>(in - text.data()));
            if (n > 0) {
                std::memcpy(out, in, static_cast<std::size_t>(n));
                out += n;
            } else {
                std::memcpy(out, kReplacement.data(), kReplacement.size());
                out += kReplacement.size();
            }
            in += n > 0 ? n : -n;
            continue;
        }
        ++in;
        const auto escape = [&out](char letter) {
            *out++ = '\\';
            *out++ = letter;
        };
        switch (c) {
        case '"':
            escape('"');
            break;
        case '\\':
            escape('\\');
            break;
        case '\b':
            escape('b');
            break;
        case '\f':
            escape('f');
            break;
        case '\n':
            escape('n');
            break;
        case '\r':
            escape('r');
            break;
        case '\t':
            escape('t');
            break;
        default: {
            constexpr std::string_view kHex = "0123456789abcdef";
            constexpr std::string_view kLead = "\\u00";
            std::memcpy(out, kLead.data(), kLead.size());
            out[4] = kHex[byte >> 4];
            out[5] = kHex[byte & 0xF];
            out += 6;
        }
        }
    }
    *out++ = '"';
    done(out);
}

char* JsonLine::spill() {
    if (text_.size() + fill_ > limit_) {
        throw JsonLineTooLong("a JSON line longer than its limit");
    }
    // The room of a usual line at once; doubling from it, a line of the
    // limit is held in that much.
    constexpr std::size_t kFirstRoom = 16384;
    if (text_.capacity() < kFirstRoom) {
        text_.reserve(kFirstRoom);
    }
    text_.append(buffer_.data(), fill_);
    fill_ = 0;
    return buffer_.data();
}

void JsonLine::put(std::string_view bytes) {
    while (bytes.size() > kBuffer - fill_) {
        const std::size_t part = kBuffer - fill_;
        std::memcpy(buffer_.data() + fill_, bytes.data(), part);
        fill_ = kBuffer;
        spill();
        bytes.remove_prefix(part);
    }
    std::memcpy(buffer_.data() + fill_, bytes.data(), bytes.size());
    fill_ += bytes.size();
}

JsonLine& JsonLine::repeat(std::size_t from, std::size_t to) {
    spill();
    if (text_.size() + (to - from) > limit_) {
        throw JsonLineTooLong("a JSON line longer than its limit");
    }
    // From the line onto its end: std::string copies from itself before
    // letting go of the bytes it moves.
    text_.append(text_, from, to - from);
    first_ = false;
    return *this;
}

std::string JsonLine::take() {
    spill();
    return std::move(text_);
}

JsonLine& JsonLine::key(std::string_view name) {
    item();
    quoted(name);
    put(':');
    first_ = true;
    return *this;
}

JsonLine& JsonLine::string(std::string_view text) {
    item();
    quoted(text);
    return *this;
}

JsonLine& JsonLine::plainKey(std::string_view name) {
    plainString(name);
    put(':');
    first_ = true;
    return *this;
}

JsonLine& JsonLine::plainString(std::string_view text) {
    item();
    if (text.size() + 2 > kBuffer) {
        put('"');
        put(text);
        put('"');
        return *this;
    }
    char* const out = room(text.size() + 2);
    out[0] = '"';
    std::memcpy(out + 1, text.data(), text.size());
    out[text.size() + 1] = '"';
    fill_ += text.size() + 2;
    return *this;
}

JsonLine& JsonLine::digits(std::uint64_t n) {
    constexpr std::size_t kDigits = 20;
    char* const out = room(kDigits);
    done(std::to_chars(out, out + kDigits, n).ptr);
    return *this;
}

} // namespace accelprops
