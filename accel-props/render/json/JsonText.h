// JSON values as the program writes them: laid out as nlohmann::json lays
// them out, with bytes that are not UTF-8 replaced by U+FFFD rather than
// refused, so that a name of any bytes from a profile can be written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace accelprops {

// `value` indented by `indent` spaces a level; -1: on one line.
inline std::string jsonText(const nlohmann::ordered_json& value, int indent = 2) {
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A line longer than its JsonLine's limit: what a summary's worker could
// not hold within its memory bound (render/json/MachineLine.h).
class JsonLineTooLong : public std::length_error {
public:
    using std::length_error::length_error;
};

// A value on one line written as it is made, with the bytes that
// jsonText(value, -1) gives for the same value: the summary's JSON Lines,
// where a tree per machine cost more than the table (55 µs a profile).
// Members and items are separated as they come; the caller opens and
// closes each object and array.
class JsonLine {
public:
    JsonLine() = default;
    // At most `limit` bytes: beyond them, writing or take() throws
    // JsonLineTooLong, having held no more than the limit.
    explicit JsonLine(std::size_t limit) : limit_(limit) {}
    // Written into `room`'s storage, emptied: the room of an earlier line,
    // no allocation a line (JSON Lines within 10 % of the json summary's cost).
    JsonLine(std::size_t limit, std::string&& room) : text_(std::move(room)), limit_(limit) {
        text_.clear();
    }

    // The small members inline, a call each fewer in the thousands a line
    // makes (JSON Lines within 10 % of the json summary's cost).
    JsonLine& open() { return opening('{'); }
    JsonLine& close() { return closing('}'); }
    JsonLine& openArray() { return opening('['); }
    JsonLine& closeArray() { return closing(']'); }
    JsonLine& key(std::string_view name);
    // A key written in the code, of printable ASCII but " and \: copied as
    // it is (JSON Lines within 10 % of the json summary's cost).
    template <std::size_t N> JsonLine& key(const char (&name)[N]) {
        static_assert(N + 3 <= kBuffer, "a key of the code fits the buffer");
        item();
        char* out = room(N + 2);
        out[0] = '"';
        std::memcpy(out + 1, name, N - 1);
        out[N] = '"';
        out[N + 1] = ':';
        fill_ += N + 2;
        first_ = true;
        return *this;
    }
    // JSON of the code's own written as it is, e.g. `"filed":{"decoder":`
    // or `,"encoder":`: a comma before it when it begins a member or an item
    // after another (it does not begin with ',' '}' or ']'), none after it
    // when it ends with ':' '{' or '['. Fewer pieces a line (JSON Lines
    // within 10 % of the json summary's cost).
    template <std::size_t N> JsonLine& text(const char (&json)[N]) {
        static_assert(N >= 2 && N + 1 <= kBuffer, "a text of the code fits the buffer");
        if (json[0] != ',' && json[0] != '}' && json[0] != ']') {
            item();
        }
        std::memcpy(room(N - 1), json, N - 1);
        fill_ += N - 1;
        first_ = json[N - 2] == ':' || json[N - 2] == '{' || json[N - 2] == '[';
        return *this;
    }
    JsonLine& string(std::string_view text);
    // A key or a string of the program's own (the filler's keys, the
    // reason codes), of printable ASCII but " and \: copied as it is.
    JsonLine& plainKey(std::string_view name);
    JsonLine& plainString(std::string_view text);
    JsonLine& number(std::uint64_t n) {
        item();
        if (n < 10) {
            put(static_cast<char>('0' + n));
            return *this;
        }
        return digits(n);
    }
    JsonLine& boolean(bool b) { return b ? word("true") : word("false"); }
    JsonLine& null() { return word("null"); }

    // How many bytes were written; the bytes [from, to) of them written
    // again, as the next value or member.
    std::size_t size() const { return text_.size() + fill_; }
    JsonLine& repeat(std::size_t from, std::size_t to);

    std::string take();

private:
    // Bytes are written to the buffer, and moved to the line a buffer at a
    // time: no std::string append per piece (JSON Lines within 10 % of the
    // json summary's cost).
    static constexpr std::size_t kBuffer = 2048;

    // before a member or an item: the comma after the one before
    void item() {
        if (!first_) {
            put(',');
        }
        first_ = false;
    }
    // Room for `n` bytes (at most kBuffer) from the returned pointer on,
    // counted once written by done() or in fill_.
    char* room(std::size_t n) { return fill_ + n <= kBuffer ? buffer_.data() + fill_ : spill(); }
    char* spill(); // the buffer moved to the line: it is all room again
    void done(const char* end) { fill_ = static_cast<std::size_t>(end - buffer_.data()); }
    void put(char c) {
        *room(1) = c;
        ++fill_;
    }
    void put(std::string_view bytes);
    void quoted(std::string_view text);
    JsonLine& digits(std::uint64_t n);
    JsonLine& opening(char bracket) {
        item();
        put(bracket);
        first_ = true;
        return *this;
    }
    JsonLine& closing(char bracket) {
        put(bracket);
        first_ = false;
        return *this;
    }
    // A value of the code: true, false, null.
    template <std::size_t N> JsonLine& word(const char (&text)[N]) {
        item();
        std::memcpy(room(N - 1), text, N - 1);
        fill_ += N - 1;
        return *this;
    }

    std::array<char, kBuffer> buffer_;
    std::size_t fill_ = 0;
    std::string text_; // the line up to the buffer
    std::size_t limit_ = std::string::npos;
    bool first_ = true; // in the container just opened, or after a key
};

} // namespace accelprops
