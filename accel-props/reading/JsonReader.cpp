// A SAX reader that builds the document itself, so that it can stop at the
// first defect and say where it is, and keep the lists of strings out of
// the tree.
#include "reading/JsonReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#ifdef ZORVEL_HAVE_SIMDJSON
# include <simdjson.h>
#endif

#include "common/BadInput.h"
#include "common/DisplayText.h"
#include "reading/JsonPath.h"

namespace accelprops {
namespace {

using nlohmann::json;

// What nlohmann's parser gives start_array and start_object as the size.
constexpr auto kUnknownSize = static_cast<std::size_t>(-1);

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text as the parser reads it, byte by byte from chunks, with the line
// and column of the last byte read. Hand-written: nlohmann's stream reader
// ends at a NUL byte and counts only LF as a line end, and its iterator
// reader needs the whole text at once (the first-bad-byte and 64 MB bounds
// on endless input).
//
// Whitespace outside strings reaches the parser one byte per run: nlohmann
// keeps every byte since the last string or number for its error message,
// which a run of line ends would make eight times the text.
class Input {
public:
    struct Position {
        std::size_t line = 1;
        std::size_t column = 0; // 0 before the first byte of a line
    };

    Input(const ReadBytes& read, std::string_view origin) : read_(read), origin_(origin) {}

    // Whether a byte follows for the parser; reads the next chunk when this
    // one is used up, and passes over whitespace that follows whitespace.
    bool more() {
        while (true) {
            if (next_ == chunkSize_) {
                if (!ended_) {
                    chunkSize_ = read_(chunk_.data(), chunk_.size());
                    next_ = 0;
                    ended_ = chunkSize_ == 0;
                }
                if (ended_) {
                    atEnd_ = true;
                    return false;
                }
            }
            if (!afterSpace_ || !isSpace(chunk_[next_])) {
                return true;
            }
            take();
            ++passedOver_;
        }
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
        follow(c);
        return c;
    }

    // Where the last byte read stands; a line end counts as the end of its
    // line.
    Position last() const { return lineEnd_ ? Position{before_.line, before_.column + 1} : at_; }
    // Just past the last byte read.
    Position pastEnd() const { return {at_.line, at_.column + 1}; }
    // Whether the parser has asked for a byte past the end.
    bool atEnd() const { return atEnd_; }
    // The bytes the parser has been given.
    std::size_t given() const { return count_ - passedOver_; }

    // Where the number whose `size` bytes were read last begins: the
    // reader has read the byte after it, unless the text ended with it. A
    // number holds no line end.
    Position numberStart(std::size_t size) const {
        Position at = atEnd_ ? last() : before_;
        at.column = at.column + 1 - std::min(at.column, size);
        return at;
    }

    [[noreturn]] void failAt(Position at, const std::string& what) const {
        throw BadInput(std::string(origin_) + ":" + std::to_string(at.line) + ":" +
                       std::to_string(std::max<std::size_t>(at.column, 1)) + ": " + what);
    }

private:
    [[noreturn]] void failHere(const std::string& what) const { failAt(last(), what); }

    // Follows strings as the parser reads them, to tell whitespace between
    // tokens from whitespace in a string.
    void follow(char c) {
        if (inString_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                inString_ = false;
            }
            return;
        }
        inString_ = c == '"';
        afterSpace_ = isSpace(c);
    }

    const ReadBytes& read_;
    std::string_view origin_;
    // Not zeroed: a read writes each byte before it is taken (zeroing 64 KiB
    // was 6 % of the instructions of a 6 KB profile's summary).
    std::array<char, std::size_t{1} << 16> chunk_; // NOLINT(cppcoreguidelines-pro-type-member-init)
    std::size_t chunkSize_ = 0;
    std::size_t next_ = 0;
    bool ended_ = false;
    bool atEnd_ = false;
    std::size_t count_ = 0;
    std::size_t passedOver_ = 0; // whitespace kept from the parser
    Position at_;
    Position before_;
    bool lastWasCr_ = false;
    bool lineEnd_ = false;
    bool inString_ = false;
    bool escaped_ = false;
    bool afterSpace_ = false;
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

// `text` with the bytes outside printable ASCII escaped.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            const std::string escaped = inQuotes(std::string_view(&c, 1));
            out += escaped.substr(1, escaped.size() - 2);
        }
    }
    return out;
}

// What a parse error says after nlohmann's "[json.exception...] parse error
// at line L, column C: " prefix (the program gives the position itself),
// with stray bytes of the input escaped. nlohmann quotes every byte since
// the last string or number as `last read: '...'`; `token`, those bytes as
// it quotes them, is cut to its last kExcerptBytes, and the bytes left out
// are counted as it quotes them.
std::string syntaxMessage(const std::string& what, const std::string& token) {
    const std::size_t parseError = what.find("parse error");
    const std::size_t colon =
        parseError == std::string::npos ? parseError : what.find(": ", parseError);
    std::string_view message(what);
    if (colon != std::string::npos) {
        message.remove_prefix(colon + 2);
    }
    constexpr std::string_view kLastRead = "; last read: '";
    const std::size_t lastRead = message.find(kLastRead);
    const std::size_t tokenAt = lastRead + kLastRead.size();
    if (lastRead == std::string_view::npos || token.size() <= kExcerptBytes ||
        message.compare(tokenAt, token.size(), token) != 0) {
        return printable(message);
    }
    std::size_t cut = token.size() - kExcerptBytes;
    // Not into nlohmann's escape of a control byte, `<U+000A>`.
    if (const std::size_t escape = token.rfind("<U+", cut);
        escape != std::string::npos && cut - escape < 8 && token.size() >= escape + 8 &&
        token[escape + 7] == '>') {
        cut = escape + 8;
    }
    return printable(message.substr(0, tokenAt)) + "..." +
           printable(std::string_view(token).substr(cut)) + "'" + leftOut(cut) +
           printable(message.substr(tokenAt + token.size() + 1));
}

// A number's value when its text says it is whole and 64 bits hold it:
// worked out from the digits, which a double may round.
struct WholeNumber {
    bool whole = false;
    bool fits = false; // in 64 bits: unsigned, or signed when negative
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// `text` is a JSON number, as the parser has checked, with the decimal
// point that it writes (the locale's).
WholeNumber wholeNumber(std::string_view text) {
    WholeNumber number;
    number.negative = !text.empty() && text.front() == '-';
    const std::size_t start = number.negative ? 1 : 0;
    const std::size_t mark = text.find_first_not_of("0123456789", start);
    const std::string_view integral = text.substr(start, mark - start);
    std::string_view fraction;
    std::int64_t exponent = 0;
    if (mark != std::string_view::npos) {
        std::size_t e = text.find_first_of("eE", mark);
        if (text[mark] != 'e' && text[mark] != 'E') {
            fraction = text.substr(mark + 1, e == std::string_view::npos ? e : e - mark - 1);
        } else {
            e = mark;
        }
        if (e != std::string_view::npos) {
            std::size_t i = e + 1;
            const bool negativeExponent = text[i] == '-';
            i += text[i] == '-' || text[i] == '+' ? 1U : 0U;
            // Beyond 2^40 any exponent means the same: no whole number, or
            // one that no 64 bits hold, or a text of zeros.
            for (; i < text.size() && exponent < (std::int64_t{1} << 40); ++i) {
                exponent = exponent * 10 + (text[i] - '0');
            }
            exponent = negativeExponent ? -exponent : exponent;
        }
    }
    // The digits of integral and fraction together, and the power of ten of
    // the last one.
    const std::size_t digits = integral.size() + fraction.size();
    const auto digit = [&](std::size_t i) {
        return i < integral.size() ? integral[i] : fraction[i - integral.size()];
    };
    std::size_t first = 0;
    while (first < digits && digit(first) == '0') {
        ++first;
    }
    if (first == digits) {
        number.whole = number.fits = true;
        number.negative = false;
        return number;
    }
    std::size_t end = digits;
    while (digit(end - 1) == '0') {
        --end;
    }
    const std::int64_t power = exponent - static_cast<std::int64_t>(fraction.size()) +
                               static_cast<std::int64_t>(digits - end);
    number.whole = power >= 0;
    if (!number.whole || static_cast<std::int64_t>(end - first) + power > 20) {
        return number;
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (std::size_t i = first; i < end + static_cast<std::size_t>(power); ++i) {
        const auto d = static_cast<std::uint64_t>(i < end ? digit(i) - '0' : 0);
        if (value > (kMax - d) / 10) {
            return number;
        }
        value = value * 10 + d;
    }
    number.fits = !number.negative || value <= std::uint64_t{1} << 63;
    number.magnitude = value;
    return number;
}

} // namespace

bool sameDocument(const JsonDocument& a, const JsonDocument& b) {
    return a.sameValue(a.root(), b, b.root());
}

bool JsonDocument::sameValue(const json& x, const JsonDocument& other, const json& y) const {
    if (x.type() != y.type() || x.size() != y.size()) {
        return false;
    }
    if (x.is_object()) {
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
            if (i.key() != j.key() || !sameValue(*i, other, *j)) {
                return false;
            }
        }
        return true;
    }
    if (x.is_array()) {
        const auto mine = leading_.find(&x.get_ref<const json::array_t&>());
        const auto theirs = other.leading_.find(&y.get_ref<const json::array_t&>());
        const LeadingStrings none;
        const LeadingStrings& left = mine == leading_.end() ? none : mine->second;
        const LeadingStrings& right = theirs == other.leading_.end() ? none : theirs->second;
        if (left.count != right.count || left.items != right.items) {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!sameValue(x[i], other, y[i])) {
                return false;
            }
        }
        return true;
    }
    // A double's sign too: -0.0 == 0.0.
    return x == y &&
           (!x.is_number_float() || std::signbit(x.get<double>()) == std::signbit(y.get<double>()));
}

std::size_t JsonDocument::leftOut(const json& array) const {
    const auto found = leading_.find(&array.get_ref<const json::array_t&>());
    return found == leading_.end() ? 0 : found->second.count;
}

std::vector<std::string> JsonDocument::takeStrings(const json& array) {
    const auto found = leading_.find(&array.get_ref<const json::array_t&>());
    if (found == leading_.end()) {
        return {};
    }
    std::vector<std::string> items = std::move(found->second.items);
    leading_.erase(found);
    return items;
}

class DocumentBuilder : public json::json_sax_t {
public:
    // `input`: the stream being parsed, where a defect is reported with its
    // line and column; none for a text parsed from memory, where a defect
    // only stops the parse.
    DocumentBuilder(Input* input, std::string_view origin) : input_(input), origin_(origin) {}

    JsonDocument take() { return std::move(document_); }

    // The defect that stopped the parse.
    const std::string& error() const { return error_; }

    bool null() override { return value(json(nullptr)); }
    bool boolean(bool v) override { return value(json(v)); }
    bool number_integer(number_integer_t v) override { return value(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(json(v)); }
    bool number_float(number_float_t v, const string_t& text) override {
        // A number whose fraction is zero is an integer, as draft 7 of JSON
        // Schema (the profile schema's) counts it: 1.0 and 1e2 are positions.
        const WholeNumber number = wholeNumber(text);
        if (number.whole && number.fits) {
            if (!number.negative) {
                return value(json(number.magnitude));
            }
            return value(json(number.magnitude == std::uint64_t{1} << 63
                                  ? std::numeric_limits<number_integer_t>::min()
                                  : -static_cast<number_integer_t>(number.magnitude)));
        }
        if (!number.whole && std::floor(v) == v) {
            if (input_ == nullptr) {
                return false;
            }
            input_->failAt(input_->numberStart(text.size()),
                           "number cannot be read exactly: " + excerpt(text) +
                               " is not whole, but the nearest double (" + json(v).dump() + ") is");
        }
        return fraction(v);
    }
    // A number whose text is no whole number, and not whole as a double.
    bool fraction(double v) { return value(json(v)); }
    bool string(string_t& v) override {
        Frame& frame = top();
        if (depth_ != 0 && frame.strings) {
            frame.items.push_back(std::move(v));
            return true;
        }
        return value(json(std::move(v)));
    }
    bool binary(binary_t& v) override { return value(json(std::move(v))); }

    bool start_object(std::size_t /*elements*/) override { return open(json::object()); }
    // `elements`: how many, when the parser knows (simdjson does).
    bool start_array(std::size_t elements) override { return open(json::array(), elements); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        Frame& frame = top();
        // Moves the key only when it is new.
        const auto [member, fresh] =
            frame.node->get_ref<json::object_t&>().try_emplace(std::move(key));
        if (!fresh) {
            if (input_ == nullptr) {
                return false;
            }
            return failAt(pathOf(depth_ - 1), "field " + quotedExcerpt(key) + " appears twice");
        }
        frame.key = &member->first;
        frame.slot = &member->second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        if (input_ == nullptr) {
            return false;
        }
        if (error.id == 406) {
            // A number whose magnitude no double holds.
            input_->failAt(input_->numberStart(token.size()),
                           "number out of range: " + printable(excerpt(token)));
        }
        // The reader stops at the byte it cannot take, or past the end
        // (where its count of bytes runs past what it was given).
        input_->failAt(position > input_->given() ? input_->pastEnd() : input_->last(),
                       "malformed JSON: " + syntaxMessage(error.what(), token));
    }

private:
    // An open container; the frames of closed ones are used again.
    struct Frame {
        json* node = nullptr;
        json* slot = nullptr;             // where the next member's value goes
        const std::string* key = nullptr; // and its key
        // An array's strings while all its items are.
        bool strings = false;
        std::vector<std::string> items;
        std::size_t leftOut = 0; // strings before its first other item
    };

    Frame& top() { return frames_[depth_ == 0 ? 0 : depth_ - 1]; }

    // Where the next value goes.
    json* slot() {
        if (depth_ == 0) {
            return &document_.root_;
        }
        Frame& frame = top();
        if (!frame.node->is_array()) {
            return frame.slot;
        }
        if (frame.strings) {
            // An item that is no string: the strings before it are left out.
            frame.strings = false;
            frame.leftOut = frame.items.size();
            frame.items = {};
        }
        frame.node->push_back(nullptr);
        return &frame.node->back();
    }

    bool value(json&& v) {
        *slot() = std::move(v);
        return true;
    }

    bool open(json&& container, std::size_t elements = kUnknownSize) {
        if (depth_ == kMaxJsonDepth) {
            if (input_ == nullptr) {
                return false;
            }
            // The last byte read is the bracket that opens the level.
            input_->failAt(input_->last(), "nested deeper than " + std::to_string(kMaxJsonDepth) +
                                               " levels, more than any host profile needs");
        }
        json* node = slot();
        *node = std::move(container);
        Frame& frame = frames_[depth_++];
        frame.node = node;
        frame.slot = nullptr;
        frame.strings = node->is_array();
        frame.leftOut = 0;
        if (frame.strings && elements != kUnknownSize) {
            frame.items.reserve(elements);
        }
        return true;
    }

    bool close() {
        Frame& frame = top();
        if (frame.node->is_array() && (frame.leftOut != 0 || !frame.items.empty())) {
            JsonDocument::LeadingStrings& leading =
                document_.leading_[&frame.node->get_ref<const json::array_t&>()];
            leading.count = frame.leftOut + frame.items.size();
            leading.items = std::move(frame.items);
            frame.items = {};
        }
        --depth_;
        return true;
    }

    // The path of the container at level `level`.
    std::string pathOf(std::size_t level) const {
        std::string path;
        for (std::size_t i = 0; i < level; ++i) {
            const Frame& frame = frames_[i];
            path = frame.node->is_array() ? itemPath(path, frame.leftOut + frame.node->size() - 1)
                                          : memberPath(path, *frame.key);
        }
        return path;
    }

    bool failAt(const std::string& path, const std::string& what) {
        error_ = std::string(origin_) + ": " + (path.empty() ? "" : path + ": ") + what;
        return false;
    }

    Input* input_;
    std::string_view origin_;
    JsonDocument document_;
    std::array<Frame, kMaxJsonDepth> frames_;
    std::size_t depth_ = 0; // the frames open
    std::string error_;
};

JsonDocument parseJson(const ReadBytes& read, std::string_view origin) {
    Input input(read, origin);
    DocumentBuilder builder(&input, origin);
    if (!json::sax_parse(InputIterator(input), InputIterator(), &builder)) {
        throw BadInput(builder.error());
    }
    return builder.take();
}

namespace {

#ifdef ZORVEL_HAVE_SIMDJSON

// What simdjson reads past the end of a text.
constexpr std::size_t kReadAhead = simdjson::SIMDJSON_PADDING;

// Gives `value`, as simdjson parsed it, to `builder` as nlohmann's parser
// would: false where the builder stops, and where simdjson's reading may
// differ from nlohmann's: a zero (whose sign nlohmann keeps in its type) and
// a whole double (which the digits decide: 1.0 is an integer, 1e400 too
// large, 2^64 a double).
bool feed(simdjson::dom::element value, DocumentBuilder& builder) {
    using simdjson::dom::element_type;
    switch (value.type()) {
    case element_type::ARRAY: {
        const simdjson::dom::array items = value.get_array().value_unsafe();
        if (!builder.start_array(items.size())) {
            return false;
        }
        for (const simdjson::dom::element item : items) {
            if (!feed(item, builder)) {
                return false;
            }
        }
        return builder.end_array();
    }
    case element_type::OBJECT: {
        const simdjson::dom::object members = value.get_object().value_unsafe();
        if (!builder.start_object(kUnknownSize)) {
            return false;
        }
        for (const simdjson::dom::key_value_pair member : members) {
            std::string key(member.key);
            if (!builder.key(key) || !feed(member.value, builder)) {
                return false;
            }
        }
        return builder.end_object();
    }
    case element_type::INT64: {
        const std::int64_t number = value.get_int64().value_unsafe();
        return number > 0   ? builder.number_unsigned(static_cast<std::uint64_t>(number))
               : number < 0 ? builder.number_integer(number)
                            : false;
    }
    case element_type::UINT64:
        return builder.number_unsigned(value.get_uint64().value_unsafe());
    case element_type::DOUBLE: {
        const double number = value.get_double().value_unsafe();
        return std::floor(number) != number && builder.fraction(number);
    }
    case element_type::STRING: {
        std::string text(value.get_string().value_unsafe());
        return builder.string(text);
    }
    case element_type::BOOL:
        return builder.boolean(value.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
        return builder.null();
    }
    return false;
}

#else

constexpr std::size_t kReadAhead = 0;

#endif

// The thread's buffer for texts read whole.
struct WholeText {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0; // beyond kReadAhead
};

WholeText& wholeText() {
    thread_local WholeText buffer;
    return buffer;
}

} // namespace

char* wholeTextBuffer(std::size_t size) {
    WholeText& buffer = wholeText();
    if (buffer.capacity < size) {
        // NOLINTNEXTLINE(modernize-make-unique): make_unique would zero it
        buffer.bytes.reset(new char[size + kReadAhead]);
        buffer.capacity = size;
    }
    return buffer.bytes.get();
}

std::optional<JsonDocument> parseJsonInMemory(std::string_view text) {
    // nlohmann's reader ends at a NUL byte as at the end of the text.
    if (text.size() > kInMemoryJsonBytes || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    DocumentBuilder builder(nullptr, {});
#ifdef ZORVEL_HAVE_SIMDJSON
    // Parsed where it is when it is in the buffer, which has room for
    // simdjson's reading ahead; else copied there.
    const char* bytes = text.data();
    if (bytes != wholeText().bytes.get()) {
        char* copy = wholeTextBuffer(text.size());
        std::copy_n(text.data(), text.size(), copy);
        bytes = copy;
    }
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(bytes, text.size(), false).get(root) != simdjson::SUCCESS ||
        !feed(root, builder)) {
        return std::nullopt;
    }
#else
    if (!json::sax_parse(text.data(), text.data() + text.size(), &builder)) {
        return std::nullopt;
    }
#endif
    return builder.take();
}

JsonDocument parseJson(std::string_view text, std::string_view origin) {
    if (std::optional<JsonDocument> document = parseJsonInMemory(text)) {
        return std::move(*document);
    }
    // The streaming reader says what the defect is and where.
    return parseJson(readerOf(text), origin);
}

std::size_t takeFront(std::string_view& text, char* into, std::size_t size) {
    const std::size_t n = std::min(size, text.size());
    std::copy_n(text.data(), n, into);
    text.remove_prefix(n);
    return n;
}

ReadBytes readerOf(std::string_view& text) {
    return [&text](char* into, std::size_t size) { return takeFront(text, into, size); };
}

std::string jsonKind(const json& value) {
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::object:
        return "an object";
    case json::value_t::array:
        return "an array";
    case json::value_t::string:
        return "a string";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return "a number";
    default:
        return "an unsupported value";
    }
}

} // namespace accelprops
