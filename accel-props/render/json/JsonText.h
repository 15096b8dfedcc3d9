// JSON values as the program writes them: laid out as nlohmann::json lays
// them out, with bytes that are not UTF-8 replaced by U+FFFD rather than
// refused, so that a name of any bytes from a profile can be written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace accelprops {

// `value` indented by `indent` spaces a level; -1: on one line.
inline std::string jsonText(const nlohmann::ordered_json& value, int indent = 2) {
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A value on one line written as it is made, with the bytes that
// jsonText(value, -1) gives for the same value: the summary's JSON Lines,
// where a tree per machine cost more than the table (55 µs a profile).
// Members and items are separated as they come; the caller opens and
// closes each object and array.
class JsonLine {
public:
    JsonLine& open();
    JsonLine& close();
    JsonLine& openArray();
    JsonLine& closeArray();
    JsonLine& key(std::string_view name);
    JsonLine& string(std::string_view text);
    JsonLine& number(std::uint64_t n);
    JsonLine& boolean(bool b);
    JsonLine& null();

    std::string take() { return std::move(text_); }

private:
    void item(); // before a member or an item: the comma after the one before

    std::string text_;
    bool first_ = true; // in the container just opened, or after a key
};

} // namespace accelprops
