// A SAX reader that builds the document itself, so that it can stop at the
// first defect and say where it is.
#include "JsonText.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "BadInput.h"
#include "JsonPath.h"

namespace accelprops {
namespace {

using nlohmann::json;

// 1-based line and column of the byte at `offset`.
std::pair<std::size_t, std::size_t> lineAndColumn(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column =
        lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
    return {line, column};
}

// Offset of the bracket that opens nesting level `depth` (counted from 1),
// in text that the parser has read without error up to there.
std::size_t openingOf(std::string_view text, std::size_t depth) {
    std::size_t level = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++level == depth) {
                return i;
            }
        } else if (c == ']' || c == '}') {
            --level;
        }
    }
    return text.size();
}

// What a parse error says after nlohmann's "[json.exception...] parse error
// at line L, column C: " prefix (the program gives the position itself),
// with stray bytes of the input escaped.
std::string syntaxMessage(const std::string& what) {
    const std::size_t parseError = what.find("parse error");
    const std::size_t colon =
        parseError == std::string::npos ? parseError : what.find(": ", parseError);
    std::string message;
    for (const char c : colon == std::string::npos ? what : what.substr(colon + 2)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            message += c;
        } else {
            const std::string escaped = simhost::quoted(std::string(1, c));
            message += escaped.substr(1, escaped.size() - 2);
        }
    }
    return message;
}

class DocumentBuilder : public json::json_sax_t {
public:
    DocumentBuilder(std::string_view text, std::string_view origin)
        : text_(text), origin_(origin) {}

    json take() { return std::move(root_); }

    // The defect that stopped the parse.
    const std::string& error() const { return error_; }

    bool null() override { return value(json(nullptr)); }
    bool boolean(bool v) override { return value(json(v)); }
    bool number_integer(number_integer_t v) override { return value(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return value(json(v)); }
    bool string(string_t& v) override { return value(json(std::move(v))); }
    bool binary(binary_t& v) override { return value(json(std::move(v))); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        Frame& frame = frames_.back();
        if (frame.node->contains(key)) {
            return failAt(pathOf(frames_.size() - 1),
                          "field " + simhost::quoted(key) + " appears twice");
        }
        frame.key = key;
        frame.slot = &(*frame.node)[key];
        return true;
    }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        if (error.id == 406) {
            // A number whose magnitude no double holds; `position` is just past it.
            return failAt(position - std::min(position, token.size()),
                          "number out of range: " + syntaxMessage(token));
        }
        // `position` counts from 1 and points at the last byte read.
        return failAt(position == 0 ? 0 : position - 1,
                      "malformed JSON: " + syntaxMessage(error.what()));
    }

private:
    struct Frame {
        json* node;
        json* slot = nullptr; // where the next member's value goes
        std::string key;
    };

    // Where the next value goes.
    json* slot() {
        if (frames_.empty()) {
            return &root_;
        }
        Frame& frame = frames_.back();
        if (frame.node->is_array()) {
            frame.node->push_back(nullptr);
            return &frame.node->back();
        }
        return frame.slot;
    }

    bool value(json&& v) {
        *slot() = std::move(v);
        return true;
    }

    bool open(json&& container) {
        if (frames_.size() == kMaxJsonDepth) {
            return failAt(openingOf(text_, kMaxJsonDepth + 1),
                          "nested deeper than " + std::to_string(kMaxJsonDepth) +
                              " levels, more than any host profile needs");
        }
        json* node = slot();
        *node = std::move(container);
        frames_.push_back(Frame{node, nullptr, {}});
        return true;
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    // The path of the container at frames_[level].
    std::string pathOf(std::size_t level) const {
        std::string path;
        for (std::size_t i = 0; i < level; ++i) {
            const Frame& frame = frames_[i];
            path = frame.node->is_array() ? itemPath(path, frame.node->size() - 1)
                                          : memberPath(path, frame.key);
        }
        return path;
    }

    bool failAt(const std::string& path, const std::string& what) {
        error_ = std::string(origin_) + ": " + (path.empty() ? "" : path + ": ") + what;
        return false;
    }

    bool failAt(std::size_t offset, const std::string& what) {
        const auto [line, column] = lineAndColumn(text_, offset);
        std::ostringstream message;
        message << origin_ << ":" << line << ":" << column << ": " << what;
        error_ = message.str();
        return false;
    }

    std::string_view text_;
    std::string_view origin_;
    json root_;
    std::vector<Frame> frames_;
    std::string error_;
};

} // namespace

json parseJson(std::string_view text, std::string_view origin) {
    DocumentBuilder builder(text, origin);
    if (!json::sax_parse(text.begin(), text.end(), &builder)) {
        throw BadInput(builder.error());
    }
    return builder.take();
}

} // namespace accelprops
