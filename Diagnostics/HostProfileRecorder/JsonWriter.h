// Internal to the host profile recorder: the JSON text of a profile.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace Zorvel::Diagnostics {

// JSON text, written by hand rather than with a JSON library: a profile must
// say which strings were not UTF-8, which a library's writer does not tell,
// and the recorder's package then needs nothing at build time.
class JsonWriter {
public:
    // `text` as a JSON string; an invalid UTF-8 sequence becomes U+FFFD, byte by byte.
    std::string string(const std::string& text);

    // A list of strings, or of pointers to them.
    template <class Items> std::string list(const Items& items) {
        std::string out = "[";
        append(out, items);
        return out + "]";
    }

    // An object of lists, one member a line at `indent`; members whose
    // names are written alike (only possible for names that are not UTF-8)
    // are joined. `lists`: per name, a pointer to its list or the list.
    template <class Lists> std::string listsByName(const Lists& lists, const std::string& indent) {
        using Items = std::remove_pointer_t<typename Lists::mapped_type>;
        std::map<std::string, std::vector<const Items*>> byText;
        for (const auto& [name, items] : lists) {
            byText[string(name)].push_back(pointer(items));
        }
        if (byText.empty()) {
            return "{}";
        }
        std::string out = "{";
        for (const auto& [name, joined] : byText) {
            out += out.size() > 1 ? ",\n" : "\n";
            out += indent;
            out += "  ";
            out += name;
            out += ": [";
            const std::size_t start = out.size();
            for (const auto* items : joined) {
                append(out, *items, out.size() > start);
            }
            out += "]";
        }
        return out + "\n" + indent + "}";
    }

    bool sawTextNotUtf8() const { return notUtf8_; }

private:
    static const std::string& text(const std::string& item) { return item; }
    static const std::string& text(const std::string* item) { return *item; }
    template <class T> static const T* pointer(const T& items) { return &items; }
    template <class T> static const T* pointer(const T* items) { return items; }

    // Appends the items, ", " between them (and before the first when `more`).
    template <class Items> void append(std::string& out, const Items& items, bool more = false) {
        for (const auto& item : items) {
            out += more ? ", " : "";
            out += string(text(item));
            more = true;
        }
    }

    // The length of the valid UTF-8 sequence of two to four bytes at `i`, or 0.
    static std::size_t utf8Length(const std::string& text, std::size_t i);

    bool notUtf8_ = false;
};

} // namespace Zorvel::Diagnostics
