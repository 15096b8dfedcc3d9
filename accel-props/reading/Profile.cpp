// Reading host profiles: JSON text, then the schema, then the checks that
// no schema can express.
#include "reading/Profile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>
#ifdef _WIN32
# include <fcntl.h>
# include <io.h>
#else
# include <sys/types.h>
# include <unistd.h>
#endif

#include <nlohmann/json.hpp>
#ifdef ZORVEL_HAVE_SIMDJSON
# include <simdjson.h>
#endif

#include "common/Accelerators.h"
#include "common/BadInput.h"
#include "reading/JsonPath.h"
#include "reading/JsonReader.h"
#include "reading/ProfileSchema.h"

namespace accelprops {
namespace {

using nlohmann::json;

std::optional<Accelerator> acceleratorNamed(std::string_view name) {
    for (const Accelerator& a : kAccelerators) {
        if (name == a.prefix || name == std::to_string(a.value)) {
            return a;
        }
    }
    return std::nullopt;
}

// What an operation may be called in "failure": {"op": ...} besides its
// qualified name: the text after the last "::".
std::string_view shortName(std::string_view qualified) {
    const std::size_t colons = qualified.rfind("::");
    return colons == std::string_view::npos ? qualified : qualified.substr(colons + 2);
}

// Reads a document that conforms to the profile schema into a Profile and
// checks what the schema cannot say, naming the offending value's path.
class Reader {
public:
    Reader(JsonDocument& document, std::string_view origin)
        : document_(document), origin_(origin) {}

    // Moves the strings out of the document, and drops each part once read,
    // so that a large profile is not held twice.
    Profile read() {
        Profile profile;
        simhost::MediaCore& core = profile.mediaCore;
        for (const auto& [key, value] : document_.root().items()) {
            if (key == "implNames") {
                readImplNames(value, key, core);
            } else if (key == "codecFactory") {
                readFactory(value, core);
            } else if (key == "encoderPolicy") {
                readPolicy(value, core.nullEncoderPolicy, core.encoderDisabled);
            } else if (key == "decoderPolicy") {
                readPolicy(value, core.nullDecoderPolicy, core.decoderDisabled);
            } else if (key == "failure") {
                profile.failure = readFailure(value, key);
            } else if (key == "params") {
                profile.params = takeStringMap(value);
            } else if (key == "description") {
                profile.description = take(value);
            }
            value = nullptr;
        }
        return profile;
    }

private:
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw BadInput(std::string(origin_) + ": " + path + ": " + what);
    }

    void readImplNames(const json& value, const std::string& path, simhost::MediaCore& core) const {
        std::map<std::int32_t, std::string> namedAs;
        for (const auto& [key, name] : value.items()) {
            const auto accelerator = acceleratorNamed(key);
            if (!accelerator) { // the schema lists the same names
                fail(memberPath(path, key),
                     "unknown accelerator (known: " + knownAccelerators() + ")");
            }
            const auto [earlier, fresh] = namedAs.emplace(accelerator->value, key);
            if (!fresh) {
                fail(path, std::string(accelerator->prefix) + " is named twice, as " +
                               quotedExcerpt(earlier->second) + " and as " + quotedExcerpt(key));
            }
            core.implNames[accelerator->value] = name.get<std::string>();
        }
    }

    static std::string take(json& value) { return std::move(value.get_ref<std::string&>()); }

    simhost::Names takeNames(json& array) {
        simhost::Names names = document_.takeStrings(array);
        array = nullptr;
        return names;
    }

    // Moves each member of `object` out, key and value, giving the tree's
    // memory back member by member: the tree and what is read from it are
    // not held at once (the bound on millions of members).
    template <typename Take> static void drain(json& object, const Take& take) {
        auto& members = object.get_ref<json::object_t&>();
        while (!members.empty()) {
            auto member = members.extract(members.begin());
            take(std::move(member.key()), member.mapped());
        }
    }

    static std::map<std::string, std::string> takeStringMap(json& object) {
        std::map<std::string, std::string> taken;
        drain(object, [&taken](std::string&& key, json& value) {
            taken.emplace_hint(taken.end(), std::move(key), take(value));
        });
        return taken;
    }

    std::map<std::string, simhost::Names> takeNameLists(json& object) {
        std::map<std::string, simhost::Names> taken;
        drain(object, [&](std::string&& key, json& value) {
            taken.emplace_hint(taken.end(), std::move(key), takeNames(value));
        });
        return taken;
    }

    void readFactory(json& value, simhost::MediaCore& core) {
        if (value.is_null()) {
            core.nullFactory = true;
            return;
        }
        for (const auto& [key, member] : value.items()) {
            if (key == "decoderImplNames") {
                core.decoderImplNames = takeNames(member);
            } else if (key == "encoderImplNames") {
                core.encoderImplNames = takeNames(member);
            } else if (key == "decoders") {
                core.decoders = takeNameLists(member);
            } else if (key == "encoders") {
                core.encoders = takeNameLists(member);
            }
        }
    }

    void readPolicy(json& value, bool& null,
                    std::set<std::pair<std::string, std::string>>& disabled) {
        if (value.is_null()) {
            null = true;
            return;
        }
        if (const auto entries = value.find("disabled"); entries != value.end()) {
            for (const auto& [impl, names] : entries->items()) {
                for (std::string& entry : takeNames(names)) {
                    disabled.emplace(std::move(entry), impl);
                }
            }
        }
    }

    simhost::Op operation(const std::string& name, const std::string& path) const {
        std::vector<simhost::Op> matches;
        for (std::size_t i = 0; i < simhost::kOpCount; ++i) {
            const auto op = static_cast<simhost::Op>(i);
            if (name == simhost::opName(op)) {
                matches.assign(1, op);
                break;
            }
            if (name == shortName(simhost::opName(op))) {
                matches.push_back(op);
            }
        }
        if (matches.empty()) {
            fail(path, "unknown host operation " + quotedExcerpt(name) +
                           " (docs/host-profiles.md lists them)");
        }
        if (matches.size() > 1) {
            std::string candidates;
            for (const simhost::Op op : matches) {
                candidates += candidates.empty() ? "" : ", ";
                candidates += simhost::opName(op);
            }
            fail(path, quotedExcerpt(name) + " is ambiguous: name one of " + candidates);
        }
        if (simhost::isNoThrow(matches.front())) {
            fail(path, std::string(simhost::opName(matches.front())) +
                           " runs in destructors and never throws");
        }
        return matches.front();
    }

    Failure readFailure(const json& value, const std::string& path) const {
        Failure failure;
        if (const auto op = value.find("op"); op != value.end()) {
            failure.op = operation(op->get<std::string>(), memberPath(path, "op"));
        } else {
            const auto call = value["call"].get<std::uint64_t>();
            if (call > std::numeric_limits<std::size_t>::max()) {
                fail(memberPath(path, "call"), "fault position " + std::to_string(call) +
                                                   " is beyond what this machine counts");
            }
            failure.call = value["call"].get<std::size_t>();
        }
        failure.message = value["message"].get<std::string>();
        return failure;
    }

    JsonDocument& document_;
    std::string_view origin_;
};

Profile profileOf(JsonDocument document, std::string_view origin) {
    checkProfileSchema(document, origin);
    return Reader(document, origin).read();
}

#ifdef ZORVEL_HAVE_SIMDJSON

// A profile of the common shape read straight from simdjson's DOM, with no
// document, schema check or reading of the document between: what the full
// reading makes of the same text, or nothing wherever the text might not
// conform or says more than the common shape (a failure, a key twice, a
// number, an unknown key), which the full reading then reads and names the
// defects of. The summary's 40 µs of processor time a profile needs it: the
// document, the schema and the reading took 60,000 of the 82,000
// instructions of reading a profile of 5 to 8 KB.
class PlainReader {
public:
    bool read(simdjson::dom::element root, Profile& profile) {
        simdjson::dom::object members;
        if (root.get_object().get(members) != simdjson::SUCCESS) {
            return false;
        }
        simhost::MediaCore& core = profile.mediaCore;
        unsigned seen = 0;
        for (const simdjson::dom::key_value_pair member : members) {
            const std::string_view key = member.key;
            bool ok = false;
            if (key == "description") {
                ok = once(seen, 0) && text(member.value, profile.description);
            } else if (key == "$schema") {
                std::string_view ignored;
                ok = once(seen, 1) && member.value.get_string().get(ignored) == simdjson::SUCCESS;
            } else if (key == "implNames") {
                ok = once(seen, 2) && implNames(member.value, core);
            } else if (key == "codecFactory") {
                ok = once(seen, 3) && factory(member.value, core);
            } else if (key == "encoderPolicy") {
                ok = once(seen, 4) &&
                     policy(member.value, core.nullEncoderPolicy, core.encoderDisabled);
            } else if (key == "decoderPolicy") {
                ok = once(seen, 5) &&
                     policy(member.value, core.nullDecoderPolicy, core.decoderDisabled);
            } else if (key == "params") {
                ok = once(seen, 6) && objectOf(member.value, profile.params, &text);
            }
            if (!ok) {
                return false;
            }
        }
        return true;
    }

private:
    using Element = simdjson::dom::element;

    // Whether bit `bit` of `seen` was clear; sets it.
    static bool once(unsigned& seen, unsigned bit) {
        const unsigned mask = 1U << bit;
        const bool fresh = (seen & mask) == 0;
        seen |= mask;
        return fresh;
    }

    static bool text(Element value, std::string& into) {
        std::string_view got;
        if (value.get_string().get(got) != simdjson::SUCCESS) {
            return false;
        }
        into.assign(got);
        return true;
    }

    static bool isNull(Element value) {
        return value.type() == simdjson::dom::element_type::NULL_VALUE;
    }

    static bool names(Element value, simhost::Names& into) {
        simdjson::dom::array items;
        if (value.get_array().get(items) != simdjson::SUCCESS) {
            return false;
        }
        into.reserve(items.size());
        for (const Element item : items) {
            std::string_view got;
            if (item.get_string().get(got) != simdjson::SUCCESS) {
                return false;
            }
            into.emplace_back(got);
        }
        return true;
    }

    // An object read into `into`, each member's value by `read`; a key
    // twice is left to the full reading.
    template <typename Value>
    static bool objectOf(Element value, std::map<std::string, Value>& into,
                         bool (*read)(Element, Value&)) {
        simdjson::dom::object members;
        if (value.get_object().get(members) != simdjson::SUCCESS) {
            return false;
        }
        for (const simdjson::dom::key_value_pair member : members) {
            const auto [at, fresh] = into.try_emplace(std::string(member.key));
            if (!fresh || !read(member.value, at->second)) {
                return false;
            }
        }
        return true;
    }

    static bool implNames(Element value, simhost::MediaCore& core) {
        simdjson::dom::object members;
        if (value.get_object().get(members) != simdjson::SUCCESS) {
            return false;
        }
        unsigned named = 0;
        for (const simdjson::dom::key_value_pair member : members) {
            const auto accelerator = acceleratorNamed(member.key);
            std::string_view name;
            if (!accelerator || member.value.get_string().get(name) != simdjson::SUCCESS) {
                return false;
            }
            const auto index = static_cast<unsigned>(
                std::find_if(kAccelerators.begin(), kAccelerators.end(),
                             [&](const Accelerator& a) { return a.value == accelerator->value; }) -
                kAccelerators.begin());
            if (!once(named, index)) {
                return false;
            }
            core.implNames[accelerator->value] = std::string(name);
        }
        return true;
    }

    static bool factory(Element value, simhost::MediaCore& core) {
        if (isNull(value)) {
            core.nullFactory = true;
            return true;
        }
        simdjson::dom::object members;
        if (value.get_object().get(members) != simdjson::SUCCESS) {
            return false;
        }
        unsigned seen = 0;
        for (const simdjson::dom::key_value_pair member : members) {
            const std::string_view key = member.key;
            bool ok = false;
            if (key == "decoderImplNames") {
                ok = once(seen, 0) && names(member.value, core.decoderImplNames);
            } else if (key == "encoderImplNames") {
                ok = once(seen, 1) && names(member.value, core.encoderImplNames);
            } else if (key == "decoders") {
                ok = once(seen, 2) && objectOf(member.value, core.decoders, &names);
            } else if (key == "encoders") {
                ok = once(seen, 3) && objectOf(member.value, core.encoders, &names);
            }
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    static bool policy(Element value, bool& null,
                       std::set<std::pair<std::string, std::string>>& disabled) {
        if (isNull(value)) {
            null = true;
            return true;
        }
        simdjson::dom::object members;
        if (value.get_object().get(members) != simdjson::SUCCESS) {
            return false;
        }
        bool seen = false;
        for (const simdjson::dom::key_value_pair member : members) {
            simdjson::dom::object byImpl;
            if (member.key != "disabled" || seen ||
                member.value.get_object().get(byImpl) != simdjson::SUCCESS) {
                return false;
            }
            seen = true;
            // An implementation named twice is a defect of the text.
            std::vector<std::string_view> impls;
            for (const simdjson::dom::key_value_pair entries : byImpl) {
                simdjson::dom::array items;
                if (entries.value.get_array().get(items) != simdjson::SUCCESS) {
                    return false;
                }
                for (const Element item : items) {
                    std::string_view entry;
                    if (item.get_string().get(entry) != simdjson::SUCCESS) {
                        return false;
                    }
                    disabled.emplace(std::string(entry), std::string(entries.key));
                }
                impls.push_back(entries.key);
            }
            std::sort(impls.begin(), impls.end());
            if (std::adjacent_find(impls.begin(), impls.end()) != impls.end()) {
                return false;
            }
        }
        return true;
    }
};

#endif

// What `file` is, as far as reading it goes: a directory, a regular file of
// `size` bytes, or anything else (a FIFO, a device).
struct FileKind {
    bool directory = false;
    bool regular = false;
    std::uint64_t size = 0;
};

FileKind kindOf(std::FILE* file) {
#ifdef _WIN32
    struct _stat64 status {};
    if (_fstat64(_fileno(file), &status) != 0) {
        return {};
    }
    const auto type = status.st_mode & _S_IFMT;
    return {type == _S_IFDIR, type == _S_IFREG, static_cast<std::uint64_t>(status.st_size)};
#else
    struct stat status {};
    if (::fstat(::fileno(file), &status) != 0) {
        return {};
    }
    return {S_ISDIR(status.st_mode), S_ISREG(status.st_mode),
            static_cast<std::uint64_t>(status.st_size)};
#endif
}

// Reads `file` chunk by chunk as the parser asks, so that input it refuses
// is not read on; `first`, bytes of it already read, come first.
Profile parseStream(std::FILE* file, std::string_view origin, std::string_view first = {}) {
    const ReadBytes read = [file, origin, &first](char* into, std::size_t size) {
        if (!first.empty()) {
            return takeFront(first, into, size);
        }
        errno = 0;
        const std::size_t got = std::fread(into, 1, size, file);
        if (got == 0 && std::ferror(file) != 0) {
            cannotRead(origin, errno);
        }
        return got;
    };
    return profileOf(parseJson(read, origin), origin);
}

// Reads up to `size` bytes of `file`, which has not been read through its
// buffer, with one call of the system; 0 at its end.
std::size_t readSome(std::FILE* file, char* into, std::size_t size, std::string_view origin) {
    while (true) {
#ifdef _WIN32
        const int got =
            _read(_fileno(file), into, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
#else
        const ssize_t got = ::read(::fileno(file), into, size);
#endif
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            cannotRead(origin, errno);
        }
    }
}

// A regular file up to kInMemoryJsonBytes is read whole, with one read, and
// parsed from memory; anything else as a stream.
Profile parseFile(std::FILE* file, std::string_view origin) {
    const FileKind kind = kindOf(file);
    if (kind.directory) {
        cannotRead(origin, static_cast<int>(std::errc::is_a_directory));
    }
    if (!kind.regular || kind.size > kInMemoryJsonBytes) {
        return parseStream(file, origin);
    }
    // One read asks for a byte more than the file's size: a regular file
    // gives all it has up to its end, and that byte tells one that has
    // grown since (or a /proc file, whose size says 0), read on as a stream.
    const auto size = static_cast<std::size_t>(kind.size);
    char* text = wholeTextBuffer(size + 1);
    std::size_t got = 0;
    do {
        const std::size_t n = readSome(file, text + got, size + 1 - got, origin);
        if (n == 0) {
            break;
        }
        got += n;
    } while (got < size);
    if (got > size) {
        return parseStream(file, origin, std::string_view(text, got));
    }
    return parseProfile(std::string_view(text, got), origin);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

Profile parseProfile(std::string_view text, std::string_view origin) {
    if (std::optional<Profile> profile = parsePlainProfile(text)) {
        return std::move(*profile);
    }
    return parseFullProfile(text, origin);
}

std::optional<Profile> parsePlainProfile(std::string_view text) {
#ifdef ZORVEL_HAVE_SIMDJSON
    // As parseJsonInMemory: nlohmann's reader ends at a NUL byte.
    if (text.size() > kInMemoryJsonBytes || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    // Parsed where it is when it is in the buffer, which has room for
    // simdjson's reading ahead; else copied there.
    char* bytes = wholeTextBuffer(text.size());
    if (bytes != text.data()) {
        std::copy_n(text.data(), text.size(), bytes);
    }
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    Profile profile;
    if (parser.parse(bytes, text.size(), false).get(root) != simdjson::SUCCESS ||
        !PlainReader().read(root, profile)) {
        return std::nullopt;
    }
    return profile;
#else
    static_cast<void>(text);
    return std::nullopt;
#endif
}

Profile parseFullProfile(std::string_view text, std::string_view origin) {
    return profileOf(parseJson(text, origin), origin);
}

bool sameProfile(const Profile& a, const Profile& b) {
    const simhost::MediaCore& x = a.mediaCore;
    const simhost::MediaCore& y = b.mediaCore;
    const bool sameFailure =
        a.failure.has_value() == b.failure.has_value() &&
        (!a.failure || (a.failure->op == b.failure->op && a.failure->call == b.failure->call &&
                        a.failure->message == b.failure->message));
    return x.implNames == y.implNames && x.decoderImplNames == y.decoderImplNames &&
           x.encoderImplNames == y.encoderImplNames && x.decoders == y.decoders &&
           x.encoders == y.encoders && x.encoderDisabled == y.encoderDisabled &&
           x.decoderDisabled == y.decoderDisabled && x.nullFactory == y.nullFactory &&
           x.nullEncoderPolicy == y.nullEncoderPolicy &&
           x.nullDecoderPolicy == y.nullDecoderPolicy && sameFailure && a.params == b.params &&
           a.description == b.description;
}

Profile loadProfile(const std::string& path) {
    if (path.empty()) {
        throw BadInput("the profile path is empty (leave it out for the built-in profile)");
    }
    if (path == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        return parseStream(stdin, kStandardInputName);
    }
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        const int error = errno;
        std::error_code ignored;
        if (std::filesystem::is_directory(path, ignored)) {
            cannotRead(path, static_cast<int>(std::errc::is_a_directory));
        }
        cannotRead(path, error);
    }
    // A directory that opens (as on Linux) is told by its kind.
    return parseFile(file.get(), path);
}

std::string armedAt(const Failure& failure) {
    if (failure.op) {
        return std::string("the first call of ") + simhost::opName(*failure.op);
    }
    return "fault position " + std::to_string(failure.call);
}

} // namespace accelprops
