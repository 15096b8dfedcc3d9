// Reading JSON text into a document, for input that may be hostile: the text
// is parsed as it is read, the first defect is reported with its line and
// column without reading on, nesting and size are limited, and memory stays
// proportional to the text.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace accelprops {

// Deeper nesting than any host profile needs is refused.
inline constexpr std::size_t kMaxJsonDepth = 8;

// A longer text is refused: 64 MiB, beyond every profile a host needs
// (docs/host-profiles.md), and within the memory a run may take.
inline constexpr std::size_t kMaxJsonBytes = std::size_t{64} << 20;

// A parsed text. The strings at the head of each array are kept out of the
// tree, as one list per array: a profile's bulk is its lists of names, and
// a list holds a string in 32 bytes where a tree holds it in 64 (the 2 GB
// bound on 50 MB of 16.7 million empty names). An array whose items are all
// strings is empty in the tree; in one that holds anything else the tree's
// items start at the first item that is no string.
// (bugprone-exception-escape: the implicit move is noexcept as
// nlohmann::json's is; the check reads the assertions of that as throws.)
// NOLINTNEXTLINE(bugprone-exception-escape)
class JsonDocument {
public:
    // Moved, never copied: a copy's arrays would not be the ones that the
    // strings left out are kept by.
    JsonDocument() = default; // NOLINT(bugprone-exception-escape): as the move, above
    JsonDocument(JsonDocument&&) = default;
    JsonDocument& operator=(JsonDocument&&) = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;
    ~JsonDocument() = default;

    nlohmann::json& root() { return root_; }
    const nlohmann::json& root() const { return root_; }

    // How many items of `array`, an array of root(), the tree leaves out
    // ahead of its first item.
    std::size_t leftOut(const nlohmann::json& array) const;

    // The items of `array`, an array of root() that was all strings, moved
    // out: the document forgets them. None for any other array.
    std::vector<std::string> takeStrings(const nlohmann::json& array);

private:
    friend class DocumentBuilder;
    friend bool sameDocument(const JsonDocument& a, const JsonDocument& b);
    bool sameValue(const nlohmann::json& x, const JsonDocument& other,
                   const nlohmann::json& y) const;

    struct LeadingStrings {
        std::size_t count = 0;
        std::vector<std::string> items; // when they are all of the array
    };

    nlohmann::json root_;
    // By the array's storage, which stays put while the tree grows.
    std::map<const nlohmann::json::array_t*, LeadingStrings> leading_;
};

// Whether `a` and `b` were parsed from the same text: the same trees, their
// numbers of the same types, and the same strings left out of them. For the
// tests that compare the readers.
bool sameDocument(const JsonDocument& a, const JsonDocument& b);

// Gives up to `size` bytes at `into` and the number given; 0 at the end.
// Throws BadInput when the source cannot be read.
using ReadBytes = std::function<std::size_t(char* into, std::size_t size)>;

// Moves up to `size` bytes from the front of `text` to `into`; the number
// moved.
std::size_t takeFront(std::string_view& text, char* into, std::size_t size);

// `text` as a source that gives its bytes, from the front, and consumes them.
ReadBytes readerOf(std::string_view& text);

// Parses the text that `read` gives; `origin` names it in messages. Throws
// BadInput for malformed JSON (a NUL byte included), nesting deeper than
// kMaxJsonDepth, text longer than kMaxJsonBytes, a number that no double
// holds or that a double would make whole, and a key that appears twice in
// one object (named by its path). A whole number (1, 1.0, 1e2) within 64
// bits is read exactly from its digits, as an integer.
JsonDocument parseJson(const ReadBytes& read, std::string_view origin);

// A text up to this size is parsed from memory: 1 MiB, far beyond the
// profiles a summary reads (1 to 8 KB in its benchmarks), and a parse whose
// memory stays well within the 256 MB of a run on a profile under 1 MB
// (scripts/bad-inputs).
inline constexpr std::size_t kInMemoryJsonBytes = std::size_t{1} << 20;

// `text`, held whole, parsed as parseJson(read) parses the same bytes, to
// the same document or the same error. Parsed from memory when it is at
// most kInMemoryJsonBytes, by simdjson where the build has it (the
// summary's bound of 40 µs of processor time a profile needs it); for any
// defect the streaming reader reads the text again to say what and where.
JsonDocument parseJson(std::string_view text, std::string_view origin);

// What a value is, as a message names it: "null", "an object", "an array",
// "a string", "a boolean", "a number".
std::string jsonKind(const nlohmann::json& value);

// Room for a text of `size` bytes to be read into and parsed whole: the
// thread's buffer, used again from one text to the next and not zeroed
// (the summary's cost per profile), valid until the next call.
char* wholeTextBuffer(std::size_t size);

// The in-memory parse alone: the document that parseJson(read) would give,
// or none for any defect of the text (and for a text it leaves to the
// streaming reader). For the tests that compare the two.
std::optional<JsonDocument> parseJsonInMemory(std::string_view text);

} // namespace accelprops
