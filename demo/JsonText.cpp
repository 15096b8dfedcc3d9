// A SAX reader that builds the document itself, so that it can stop at the
// first defect and say where it is.
#include "JsonText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "BadInput.h"
#include "JsonPath.h"

namespace accelprops {
namespace {

using nlohmann::json;

// The text as the parser reads it, byte by byte from chunks, with the line
// and column of the last byte read. Hand-written: nlohmann's stream reader
// ends at a NUL byte and counts only LF as a line end, and its iterator
// reader needs the whole text at once (the first-bad-byte and 64 MB bounds
// on endless input).
class Input {
public:
    struct Position {
        std::size_t line = 1;
        std::size_t column = 0; // 0 before the first byte of a line
    };

    Input(const ReadBytes& read, std::string_view origin) : read_(read), origin_(origin) {}

    // Whether a byte follows; reads the next chunk when this one is used up.
    bool more() {
        if (next_ < chunkSize_) {
            return true;
        }
        if (ended_) {
            return false;
        }
        chunkSize_ = read_(chunk_.data(), chunk_.size());
        next_ = 0;
        ended_ = chunkSize_ == 0;
        return !ended_;
    }

    // The next byte; refuses a NUL byte and text beyond the size limit.
    char take() {
        const char c = chunk_[next_++];
        if (c != '\n' || !lastWasCr_) {
            before_ = at_;
        }
        if (c == '\n' && lastWasCr_) {
            // CR LF ends one line: the LF takes the CR's place.
        } else if (c == '\n' || c == '\r') {
            ++at_.line;
            at_.column = 0;
        } else {
            ++at_.column;
        }
        if (c != '\n' || !lastWasCr_) {
            lineEnd_ = c == '\n' || c == '\r';
        }
        lastWasCr_ = c == '\r';
        if (++count_ > kMaxJsonBytes) {
            failHere("longer than " + std::to_string(kMaxJsonBytes >> 20) +
                     " MiB, the limit of a profile");
        }
        if (c == '\0') {
            failHere("malformed JSON: a NUL byte");
        }
        return c;
    }

    // Where the last byte read stands; a line end counts as the end of its
    // line.
    Position last() const { return lineEnd_ ? Position{before_.line, before_.column + 1} : at_; }
    // The position of the byte before the last.
    Position beforeLast() const { return before_; }
    // Just past the last byte read.
    Position pastEnd() const { return {at_.line, at_.column + 1}; }
    std::size_t count() const { return count_; }

    [[noreturn]] void failAt(Position at, const std::string& what) const {
        throw BadInput(std::string(origin_) + ":" + std::to_string(at.line) + ":" +
                       std::to_string(std::max<std::size_t>(at.column, 1)) + ": " + what);
    }

private:
    [[noreturn]] void failHere(const std::string& what) const { failAt(last(), what); }

    const ReadBytes& read_;
    std::string_view origin_;
    std::array<char, std::size_t{1} << 16> chunk_{};
    std::size_t chunkSize_ = 0;
    std::size_t next_ = 0;
    bool ended_ = false;
    std::size_t count_ = 0;
    Position at_;
    Position before_;
    bool lastWasCr_ = false;
    bool lineEnd_ = false;
};

// The input as the iterator pair that nlohmann's reader takes.
class InputIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    InputIterator() = default;
    explicit InputIterator(Input& input) : input_(&input) {}

    // Only the comparison with the end is asked for.
    bool operator!=(const InputIterator& /*end*/) const { return input_->more(); }
    bool operator==(const InputIterator& end) const { return !(*this != end); }
    const char& operator*() {
        if (!loaded_) {
            current_ = input_->take();
            loaded_ = true;
        }
        return current_;
    }
    InputIterator& operator++() {
        if (!loaded_) {
            input_->take();
        }
        loaded_ = false;
        return *this;
    }

private:
    Input* input_ = nullptr;
    char current_ = 0;
    bool loaded_ = false;
};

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
    DocumentBuilder(const Input& input, std::string_view origin) : input_(input), origin_(origin) {}

    json take() { return std::move(root_); }

    // The defect that stopped the parse.
    const std::string& error() const { return error_; }

    bool null() override { return value(json(nullptr)); }
    bool boolean(bool v) override { return value(json(v)); }
    bool number_integer(number_integer_t v) override { return value(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(json(v)); }
    bool number_float(number_float_t v, const string_t&) override {
        // A number whose fraction is zero is an integer, as draft 7 of JSON
        // Schema (the profile schema's) counts it: 1.0 and 1e2 are positions.
        if (std::floor(v) == v && v >= 0 && v < 18446744073709551616.0) {
            return value(json(static_cast<number_unsigned_t>(v)));
        }
        if (std::floor(v) == v && v < 0 && v >= -9223372036854775808.0) {
            return value(json(static_cast<number_integer_t>(v)));
        }
        return value(json(v));
    }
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
            // A number whose magnitude no double holds: the reader has read
            // the byte after it, unless the text ended with it. A number
            // holds no line end.
            const bool ended = position == input_.count();
            Input::Position at = ended ? input_.last() : input_.beforeLast();
            at.column = at.column + 1 - std::min(at.column, token.size());
            input_.failAt(at, "number out of range: " + syntaxMessage(token));
        }
        // The reader stops at the byte it cannot take, or past the end.
        input_.failAt(position > input_.count() ? input_.pastEnd() : input_.last(),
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
            // The last byte read is the bracket that opens the level.
            input_.failAt(input_.last(), "nested deeper than " + std::to_string(kMaxJsonDepth) +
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

    const Input& input_;
    std::string_view origin_;
    json root_;
    std::vector<Frame> frames_;
    std::string error_;
};

} // namespace

json parseJson(const ReadBytes& read, std::string_view origin) {
    Input input(read, origin);
    DocumentBuilder builder(input, origin);
    if (!json::sax_parse(InputIterator(input), InputIterator(), &builder)) {
        throw BadInput(builder.error());
    }
    return builder.take();
}

json parseJson(std::string_view text, std::string_view origin) {
    const ReadBytes read = [&text](char* into, std::size_t size) {
        const std::size_t n = std::min(size, text.size());
        std::copy_n(text.data(), n, into);
        text.remove_prefix(n);
        return n;
    };
    return parseJson(read, origin);
}

} // namespace accelprops
