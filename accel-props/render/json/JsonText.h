// JSON values as the program writes them: laid out as nlohmann::json lays
// them out, with bytes that are not UTF-8 replaced by U+FFFD rather than
// refused, so that a name of any bytes from a profile can be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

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
    // JsonLineTooLong, having held at most about twice the limit.
    explicit JsonLine(std::size_t limit) : limit_(limit) {}

    JsonLine& open();
    JsonLine& close();
    JsonLine& openArray();
    JsonLine& closeArray();
    JsonLine& key(std::string_view name);
    JsonLine& string(std::string_view text);
    JsonLine& number(std::uint64_t n);
    JsonLine& boolean(bool b);
    JsonLine& null();

    std::string take();

private:
    void item(); // before a member or an item: the comma after the one before
    // Room for `n` more bytes, written from the returned pointer on; the
    // bytes written are then counted by done().
    char* room(std::size_t n) { return used_ + n <= text_.size() ? &text_[used_] : grow(n); }
    char* grow(std::size_t n);
    void done(const char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }
    void put(char c) {
        *room(1) = c;
        ++used_;
    }
    void put(std::string_view bytes);
    void quoted(std::string_view text);

    // Written up to used_, the rest room to write in: no std::string append
    // per piece (JSON Lines within 10 % of the json summary's cost).
    std::string text_;
    std::size_t used_ = 0;
    std::size_t limit_ = std::string::npos;
    bool first_ = true; // in the container just opened, or after a key
};

} // namespace accelprops
