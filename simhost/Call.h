// One call made into the simulated host as tests compare it, and its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simhost/Export.h"
#include "simhost/Operations.h"

namespace simhost {

// What a call gave back, recorded once it returns (or throws). Calls that
// return nothing or a reference answer None.
enum class AnswerKind : std::uint8_t {
    None,
    Threw,    // the host threw from the call
    Bool,     // a yes or no
    Handle,   // an object, or null
    Name,     // one name
    Entries,  // a list of entries, recorded as its size
    NameList, // a list of names
};

// One call as tests compare it: owned text, built from a journal record.
struct Call {
    Op op{};
    // The object the call was made on or touched.
    std::optional<Object> object;
    // Arguments as written in text(): strings quoted and escaped, numbers bare.
    std::vector<std::string> args;
    // The fault position that Host::failAt counts, from 1; 0 for the
    // isNoThrow() calls. Not part of the call's identity (==).
    std::size_t position = 0;
    // What the host answered; not part of the call's identity either.
    AnswerKind kind = AnswerKind::None;
    bool value = false;               // Bool: the answer; Handle: whether an object was given
    std::size_t count = 0;            // Entries: the list's size
    std::vector<std::string> names{}; // Name: the name; NameList: the list; Handle: the object

    // One line, e.g. `Factory.GetDecodersForImpl("mfx")`, `release(Factory)`,
    // `AcceleratorTypeToImplName(1)`, `CoreManager::Instance()`.
    SIMHOST_API std::string text() const;
    // The answer alone, e.g. `true`, `null`, `Factory`, `"nvenc"`, `3 entries`,
    // `["software", "mfx"]`, `threw`; empty for AnswerKind::None.
    SIMHOST_API std::string answer() const;
    // text() followed by ` -> ` and answer() when there is one, e.g.
    // `Factory.GetEncodersForImpl("nvenc") -> 3 entries`.
    SIMHOST_API std::string answerText() const;

    // The same call with the same arguments, whatever it answered.
    friend bool operator==(const Call& a, const Call& b) {
        return a.op == b.op && a.object == b.object && a.args == b.args;
    }
};

// `text` in double quotes; bytes outside printable ASCII, '"' and '\' escaped
// (Text/QuotedText.h), as the arguments and names of text() are.
SIMHOST_API std::string quoted(std::string_view text);

} // namespace simhost
