// Reads a host profile from JSON into the simulated host's state, refusing what it cannot mean.
#include "Profile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Accelerators.h"
#include "BadInput.h"

namespace accelprops {
namespace {

using nlohmann::json;

using AcceleratorName = Accelerator;

// "IM_HW or 1, NVENC or 0, NVDEC or 4, AMF or 3"
std::string knownAccelerators() {
    std::string known;
    for (const AcceleratorName& a : kAccelerators) {
        known += known.empty() ? "" : ", ";
        known += std::string(a.prefix) + " or " + std::to_string(a.value);
    }
    return known;
}

std::optional<AcceleratorName> acceleratorNamed(std::string_view name) {
    for (const AcceleratorName& a : kAccelerators) {
        if (name == a.prefix || name == std::to_string(a.value)) {
            return a;
        }
    }
    return std::nullopt;
}

std::string quote(std::string_view text) { return simhost::quoted(text); }

// A member's path for messages: `codecFactory.decoders`, `params["A B"]`.
std::string memberPath(const std::string& path, const std::string& key) {
    const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
    if (!plain) {
        return path + "[" + quote(key) + "]";
    }
    return path.empty() ? key : path + "." + key;
}

std::string kindOf(const json& value) {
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

// The part of a parse_error's text after its "[json.exception...] parse
// error at line L, column C: " prefix; the program gives the position itself.
std::string syntaxMessage(const json::parse_error& error) {
    const std::string what = error.what();
    const std::size_t parseError = what.find("parse error");
    const std::size_t colon =
        parseError == std::string::npos ? parseError : what.find(": ", parseError);
    std::string message;
    for (const char c : colon == std::string::npos ? what : what.substr(colon + 2)) {
        // The text may quote a stray byte of the input.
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

// Notes the first key that appears twice in one object, with its path.
class DuplicateKeyFinder {
public:
    bool operator()(int, json::parse_event_t event, const json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            frames_.push_back(
                Frame{event == json::parse_event_t::array_start, 0, {}, {}, childPath()});
            break;
        case json::parse_event_t::key:
            if (!frames_.empty()) {
                Frame& frame = frames_.back();
                const std::string key = parsed.get<std::string>();
                if (!frame.keys.insert(key).second && !duplicate_) {
                    duplicate_ = std::make_pair(frame.path, key);
                }
                frame.lastKey = key;
            }
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            if (!frames_.empty()) {
                frames_.pop_back();
            }
            elementDone();
            break;
        case json::parse_event_t::value:
            elementDone();
            break;
        }
        return true;
    }

    // The object's path and the repeated key, if any.
    const std::optional<std::pair<std::string, std::string>>& duplicate() const {
        return duplicate_;
    }

private:
    struct Frame {
        bool isArray;
        std::size_t elements;
        std::string lastKey;
        std::set<std::string> keys;
        std::string path;
    };

    std::string childPath() const {
        if (frames_.empty()) {
            return {};
        }
        const Frame& parent = frames_.back();
        return parent.isArray ? parent.path + "[" + std::to_string(parent.elements) + "]"
                              : memberPath(parent.path, parent.lastKey);
    }

    void elementDone() {
        if (!frames_.empty() && frames_.back().isArray) {
            ++frames_.back().elements;
        }
    }

    std::vector<Frame> frames_;
    std::optional<std::pair<std::string, std::string>> duplicate_;
};

// Reads the parsed document into a Profile, naming the offending value's
// path in every message.
class Reader {
public:
    // Keeps only a view of the origin, so the text behind it must outlive the Reader. The callers
    // use a temporary Reader within one expression.
    explicit Reader(std::string_view origin) : origin_(origin) {}

    Profile read(const json& root) {
        Profile profile;
        const auto& members = object(root, "",
                                     {"description", "implNames", "codecFactory", "encoderPolicy",
                                      "decoderPolicy", "failure", "params"});
        for (const auto& [key, value] : members.items()) {
            const std::string path = memberPath("", key);
            if (key == "description") {
                string(value, path);
            } else if (key == "implNames") {
                readImplNames(value, path, profile.mediaCore);
            } else if (key == "codecFactory") {
                readFactory(value, path, profile.mediaCore);
            } else if (key == "encoderPolicy") {
                readPolicy(value, path, profile.mediaCore.nullEncoderPolicy,
                           profile.mediaCore.encoderDisabled);
            } else if (key == "decoderPolicy") {
                readPolicy(value, path, profile.mediaCore.nullDecoderPolicy,
                           profile.mediaCore.decoderDisabled);
            } else if (key == "failure") {
                profile.failure = readFailure(value, path);
            } else {
                profile.params = stringMap(value, path);
            }
        }
        return profile;
    }

private:
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        std::string message(origin_);
        message += ": ";
        if (!path.empty()) {
            message += path + ": ";
        }
        throw BadInput(message + what);
    }

    void expect(bool ok, const json& value, const std::string& path, const char* wanted) const {
        if (!ok) {
            fail(path, std::string("expected ") + wanted + ", found " + kindOf(value));
        }
    }

    // `value` as an object whose keys are among `fields`.
    const json& object(const json& value, const std::string& path,
                       std::initializer_list<std::string_view> fields) const {
        expect(value.is_object(), value, path, "an object");
        for (const auto& member : value.items()) {
            if (std::find(fields.begin(), fields.end(), member.key()) == fields.end()) {
                std::string known;
                for (const std::string_view field : fields) {
                    known += known.empty() ? "" : ", ";
                    known += field;
                }
                fail(path, "unknown field " + quote(member.key()) + " (known: " + known + ")");
            }
        }
        return value;
    }

    std::string string(const json& value, const std::string& path) const {
        expect(value.is_string(), value, path, "a string");
        return value.get<std::string>();
    }

    simhost::Names strings(const json& value, const std::string& path) const {
        expect(value.is_array(), value, path, "an array of strings");
        simhost::Names names;
        for (std::size_t i = 0; i < value.size(); ++i) {
            names.push_back(string(value[i], path + "[" + std::to_string(i) + "]"));
        }
        return names;
    }

    std::map<std::string, std::string> stringMap(const json& value, const std::string& path) const {
        expect(value.is_object(), value, path, "an object of strings");
        std::map<std::string, std::string> entries;
        for (const auto& [key, entry] : value.items()) {
            entries[key] = string(entry, memberPath(path, key));
        }
        return entries;
    }

    std::map<std::string, simhost::Names> namesByImpl(const json& value,
                                                      const std::string& path) const {
        expect(value.is_object(), value, path, "an object of string arrays");
        std::map<std::string, simhost::Names> byImpl;
        for (const auto& [impl, names] : value.items()) {
            byImpl[impl] = strings(names, memberPath(path, impl));
        }
        return byImpl;
    }

    void readImplNames(const json& value, const std::string& path, simhost::MediaCore& core) const {
        expect(value.is_object(), value, path, "an object");
        std::map<std::int32_t, std::string> namedAs;
        for (const auto& [key, name] : value.items()) {
            const auto accelerator = acceleratorNamed(key);
            if (!accelerator) {
                fail(path,
                     "unknown accelerator " + quote(key) + " (known: " + knownAccelerators() + ")");
            }
            const auto [earlier, fresh] = namedAs.emplace(accelerator->value, key);
            if (!fresh) {
                fail(path, std::string(accelerator->prefix) + " is named twice, as " +
                               quote(earlier->second) + " and as " + quote(key));
            }
            core.implNames[accelerator->value] = string(name, memberPath(path, key));
        }
    }

    void readFactory(const json& value, const std::string& path, simhost::MediaCore& core) const {
        if (value.is_null()) {
            core.nullFactory = true;
            return;
        }
        expect(value.is_object(), value, path, "an object or null");
        const auto& members =
            object(value, path, {"decoderImplNames", "encoderImplNames", "decoders", "encoders"});
        for (const auto& [key, member] : members.items()) {
            const std::string memberAt = memberPath(path, key);
            if (key == "decoderImplNames") {
                core.decoderImplNames = strings(member, memberAt);
            } else if (key == "encoderImplNames") {
                core.encoderImplNames = strings(member, memberAt);
            } else if (key == "decoders") {
                core.decoders = namesByImpl(member, memberAt);
            } else {
                core.encoders = namesByImpl(member, memberAt);
            }
        }
    }

    void readPolicy(const json& value, const std::string& path, bool& null,
                    std::set<std::pair<std::string, std::string>>& disabled) const {
        if (value.is_null()) {
            null = true;
            return;
        }
        expect(value.is_object(), value, path, "an object or null");
        const auto& members = object(value, path, {"disabled"});
        if (members.contains("disabled")) {
            for (const auto& [impl, entries] :
                 namesByImpl(members["disabled"], memberPath(path, "disabled"))) {
                for (const std::string& entry : entries) {
                    disabled.emplace(entry, impl);
                }
            }
        }
    }

    simhost::Op operation(const json& value, const std::string& path) const {
        const std::string name = string(value, path);
        if (const auto op = simhost::opFromName(name)) {
            if (simhost::isNoThrow(*op)) {
                fail(path,
                     std::string(simhost::opName(*op)) + " runs in destructors and never throws");
            }
            return *op;
        }
        std::string candidates;
        for (std::size_t i = 0; i < simhost::kOpCount; ++i) {
            const std::string qualified = simhost::opName(static_cast<simhost::Op>(i));
            const std::string head = qualified.substr(0, qualified.find('('));
            const std::size_t colons = head.rfind("::");
            if ((colons == std::string::npos ? head : head.substr(colons + 2)) == name) {
                candidates += candidates.empty() ? "" : ", ";
                candidates += qualified;
            }
        }
        if (!candidates.empty()) {
            fail(path, quote(name) + " is ambiguous: name one of " + candidates);
        }
        fail(path, "unknown host operation " + quote(name) + " (docs/host-profiles.md lists them)");
    }

    Failure readFailure(const json& value, const std::string& path) const {
        const auto& members = object(value, path, {"op", "call", "message"});
        Failure failure;
        if (members.contains("op") && members.contains("call")) {
            fail(path, "\"op\" and \"call\" both choose where to fail: give one of them");
        }
        if (!members.contains("op") && !members.contains("call")) {
            fail(path, "needs \"op\" or \"call\" to choose where to fail");
        }
        if (!members.contains("message")) {
            fail(path, "needs \"message\", the text of the exception");
        }
        if (members.contains("op")) {
            failure.op = operation(members["op"], memberPath(path, "op"));
        } else {
            const json& call = members["call"];
            const std::string callAt = memberPath(path, "call");
            if (!call.is_number_unsigned() || call.get<std::uint64_t>() == 0) {
                fail(callAt, "expected a whole number from 1, found " +
                                 (call.is_number() ? call.dump() : kindOf(call)));
            }
            failure.call = static_cast<std::size_t>(call.get<std::uint64_t>());
        }
        failure.message = string(members["message"], memberPath(path, "message"));
        return failure;
    }

    std::string_view origin_;
};

} // namespace

Profile parseProfile(std::string_view text, std::string_view origin) {
    DuplicateKeyFinder duplicates;
    json root;
    try {
        root = json::parse(text.begin(), text.end(), std::ref(duplicates));
    } catch (const json::parse_error& error) {
        // `byte` counts from 1 and points at the last byte read.
        const auto [line, column] = lineAndColumn(text, error.byte == 0 ? 0 : error.byte - 1);
        std::ostringstream message;
        message << origin << ":" << line << ":" << column
                << ": malformed JSON: " << syntaxMessage(error);
        throw BadInput(message.str());
    }
    if (const auto& duplicate = duplicates.duplicate()) {
        std::string message(origin);
        message += ": ";
        message += duplicate->first.empty() ? "" : duplicate->first + ": ";
        throw BadInput(message + "field " + quote(duplicate->second) + " appears twice");
    }
    return Reader(origin).read(root);
}

Profile loadProfile(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        throw BadInput(path + ": no such file");
    }
    if (!error && status.type() != std::filesystem::file_type::regular) {
        throw BadInput(path + ": not a regular file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw BadInput(path + ": cannot be read");
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parseProfile(text, path);
}

// The operation takes precedence; the call number counts only when there is none, as in "fault
// position 3".
std::string describe(const Failure& failure) {
    if (failure.op) {
        return std::string("the first call of ") + simhost::opName(*failure.op);
    }
    return "fault position " + std::to_string(failure.call);
}

} // namespace accelprops
