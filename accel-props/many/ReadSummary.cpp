// Reading a summary back: each member's shape as SummaryJson writes it, then
// the counts against each other and the files named against "paths".
#include "many/ReadSummary.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/BadInput.h"
#include "common/DisplayText.h"
#include "explaining/ReasonCodes.h"
#include "reading/JsonPath.h"
#include "reading/JsonReader.h"

namespace accelprops {
namespace {

using nlohmann::json;

// What SummaryJson writes for bytes of a name that are not UTF-8.
constexpr std::string_view kReplacement = "\xef\xbf\xbd";

// The end codes, in MachineEnd's order.
std::vector<std::string> endCodes() {
    std::vector<std::string> codes;
    for (std::size_t e = 0; e < kMachineEnds; ++e) {
        codes.emplace_back(endCode(static_cast<MachineEnd>(e)));
    }
    return codes;
}

const std::vector<std::string>& summaryFields() {
    static const std::vector<std::string> fields = {
        "profiles", "read", "ends", "keys", "badInput", "lostWithWorker", "skipped", "paths"};
    return fields;
}

std::string joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& name : names) {
        all += (all.empty() ? "" : ", ") + name;
    }
    return all;
}

class SummaryReader {
public:
    SummaryReader(JsonDocument& document, std::string_view origin)
        : document_(document), origin_(origin) {}

    Tally read() {
        const json& root = document_.root();
        members(root, "", summaryFields(), "field");
        readPaths(root.at("paths"));
        tally_.total = count(root.at("profiles"), "profiles");
        tally_.read = count(root.at("read"), "read");
        if (tally_.read > tally_.total) {
            fail("read", std::to_string(tally_.read) + " profiles read of " +
                             std::to_string(tally_.total) + " named");
        }
        readEnds(root.at("ends"));
        readKeys(root.at("keys"));
        readListed(root.at("badInput"), "badInput", tally_.badInput,
                   tally_.ended(MachineEnd::BadInput), "ends.bad-input");
        readListed(root.at("lostWithWorker"), "lostWithWorker", tally_.died,
                   tally_.ended(MachineEnd::WorkerDied), "ends.worker-died");
        const json& skipped = root.at("skipped");
        members(skipped, "skipped", {"count", "files"}, "field");
        tally_.skipped = count(skipped.at("count"), "skipped.count");
        readListed(skipped.at("files"), "skipped.files", tally_.skippedListed, tally_.skipped,
                   "skipped.count");
        if (tally_.paths.has_value() != (tally_.total > 0 || tally_.skipped > 0)) {
            fail("paths", tally_.paths ? "a range, but the summary names no path"
                                       : "null, but the summary names " +
                                             std::to_string(tally_.total) + " profiles and " +
                                             std::to_string(tally_.skipped) + " skipped entries");
        }
        return std::move(tally_);
    }

private:
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw BadInput(std::string(origin_) + ": " + (path.empty() ? "" : path + ": ") + what);
    }

    void object(const json& value, const std::string& path) const {
        if (!value.is_object()) {
            fail(path,
                 "expected an object, found " + jsonKind(value) +
                     (path.empty() ? ": not a summary (accel-props summary --format json)" : ""));
        }
    }

    // `value` is an object with exactly the members `names`, which a
    // message calls `noun`s.
    void members(const json& value, const std::string& path, const std::vector<std::string>& names,
                 const char* noun) const {
        object(value, path);
        for (const std::string& name : names) {
            if (!value.contains(name)) {
                fail(path, "needs " + inQuotes(name) + neededFor(path, name));
            }
        }
        for (const auto& [key, member] : value.items()) {
            if (std::find(names.begin(), names.end(), key) == names.end()) {
                fail(path, std::string("unknown ") + noun + " " + quotedExcerpt(key) +
                               " (known: " + joined(names) + ")");
            }
        }
    }

    static std::string neededFor(const std::string& path, const std::string& name) {
        if (!path.empty()) {
            return "";
        }
        if (name == "paths") {
            return ", the range of the paths it named, which a summary written before "
                   "--merge existed lacks: summarise that shard again";
        }
        return ": not a summary (accel-props summary --format json)";
    }

    std::size_t count(const json& value, const std::string& path) const {
        if (!value.is_number_unsigned()) {
            fail(path, "expected a whole number from 0, found " +
                           (value.is_number() ? value.dump() : jsonKind(value)));
        }
        const auto n = value.get<std::uint64_t>();
        if (n > std::numeric_limits<std::size_t>::max()) {
            fail(path, std::to_string(n) + " is beyond what this machine counts");
        }
        return static_cast<std::size_t>(n);
    }

    std::size_t positive(const json& value, const std::string& path) const {
        const std::size_t n = count(value, path);
        if (n == 0) {
            fail(path, "expected a whole number from 1, found 0");
        }
        return n;
    }

    // `sum` + `n`, refused where it passes what size_t holds.
    std::size_t add(std::size_t sum, std::size_t n, const std::string& path) const {
        if (n > std::numeric_limits<std::size_t>::max() - sum) {
            fail(path, "the counts add up beyond what this machine counts");
        }
        return sum + n;
    }

    // A file's name or a message about one: a string the JSON holds as it
    // was named, so no U+FFFD.
    std::string name(const json& value, const std::string& path) const {
        if (!value.is_string()) {
            fail(path, "expected a string, found " + jsonKind(value));
        }
        const auto& text = value.get_ref<const std::string&>();
        whole(text, path);
        return text;
    }

    void whole(const std::string& text, const std::string& path) const {
        if (text.find(kReplacement) != std::string::npos) {
            fail(path, "holds U+FFFD, which the summary writes in place of bytes that are not "
                       "UTF-8: the merge cannot give those bytes back");
        }
    }

    // A file that the summary names among its examples or lists, which
    // "paths" must cover.
    std::string file(const json& value, const std::string& path) const {
        std::string named = name(value, path);
        within(named, path);
        return named;
    }

    void within(const std::string& named, const std::string& path) const {
        if (!tally_.paths) {
            fail(path, "names a file, but \"paths\" is null");
        }
        if (named < tally_.paths->first || tally_.paths->last < named) {
            fail(path, quotedExcerpt(named) + " lies outside \"paths\", " +
                           quotedExcerpt(tally_.paths->first) + " to " +
                           quotedExcerpt(tally_.paths->last));
        }
    }

    // An array's items that must all be strings: they are not in the tree
    // (JsonReader.h), and the first that is no string is.
    std::vector<std::string> strings(const json& array, const std::string& path) {
        if (!array.is_array()) {
            fail(path, "expected an array of strings, found " + jsonKind(array));
        }
        if (!array.empty()) {
            fail(itemPath(path, document_.leftOut(array)),
                 "expected a string, found " + jsonKind(array.front()));
        }
        return document_.takeStrings(array);
    }

    // An array of objects: no item is one of the strings kept out of the tree.
    void objects(const json& array, const std::string& path) const {
        if (!array.is_array()) {
            fail(path, "expected an array of objects, found " + jsonKind(array));
        }
        if (document_.leftOut(array) > 0) {
            fail(itemPath(path, 0), "expected an object, found a string");
        }
    }

    void readPaths(const json& value) {
        if (value.is_null()) {
            return;
        }
        members(value, "paths", {"first", "last"}, "field");
        PathRange range{name(value.at("first"), "paths.first"),
                        name(value.at("last"), "paths.last")};
        if (range.last < range.first) {
            fail("paths", "\"first\" comes after \"last\"");
        }
        tally_.paths = std::move(range);
    }

    void readEnds(const json& value) {
        const std::vector<std::string> codes = endCodes();
        members(value, "ends", codes, "end");
        std::size_t sum = 0;
        for (std::size_t e = 0; e < kMachineEnds; ++e) {
            tally_.ends[e] = count(value.at(codes[e]), memberPath("ends", codes[e]));
            sum = add(sum, tally_.ends[e], "ends");
        }
        if (sum != tally_.read) {
            fail("ends", "count " + std::to_string(sum) + " machines, but \"read\" is " +
                             std::to_string(tally_.read));
        }
    }

    void readKeys(const json& value) {
        const auto& keys = keysInMapOrder();
        members(value, "keys", std::vector<std::string>(keys.begin(), keys.end()), "key");
        // The machines that each key counts: those that ran.
        const std::size_t ran =
            tally_.read - tally_.ended(MachineEnd::BadInput) - tally_.ended(MachineEnd::WorkerDied);
        for (std::size_t k = 0; k < kKeys; ++k) {
            const std::string path = memberPath("keys", keys[k]);
            const json& values = value.at(keys[k]);
            objects(values, path);
            std::size_t sum = 0;
            for (std::size_t i = 0; i < values.size(); ++i) {
                sum = add(sum, readValue(values[i], itemPath(path, i), tally_.keys[k]), path);
            }
            if (sum != ran) {
                fail(path, "its values count " + std::to_string(sum) + " machines, but " +
                               std::to_string(ran) +
                               " ran (ends: completed, host-threw and internal-error)");
            }
        }
    }

    // One value of a key into `values`; its count.
    std::size_t readValue(const json& item, const std::string& path,
                          std::map<Held, ValueTally>& values) {
        members(item, path, {"value", "written", "count", "codes"}, "field");
        Held held;
        const json& value = item.at("value");
        if (value.is_string()) {
            held.value = value.get<std::string>();
        } else if (!value.is_null()) {
            fail(memberPath(path, "value"), "expected a string or null, found " + jsonKind(value));
        }
        if (!item.at("written").is_boolean()) {
            fail(memberPath(path, "written"),
                 "expected a boolean, found " + jsonKind(item.at("written")));
        }
        held.written = item.at("written").get<bool>();
        const auto [at, fresh] = values.try_emplace(held);
        if (!fresh) {
            fail(path, "the same value as an earlier item, " + heldValue(held.value, held.written) +
                           ", appears twice");
        }
        ValueTally& tally = at->second;
        tally.count = positive(item.at("count"), memberPath(path, "count"));
        const std::string codesPath = memberPath(path, "codes");
        const json& codes = item.at("codes");
        object(codes, codesPath);
        std::size_t sum = 0;
        for (const auto& [key, code] : codes.items()) {
            const std::optional<Reason> reason = reasonOfCode(key);
            if (!reason) {
                fail(codesPath, "unknown reason code " + quotedExcerpt(key) +
                                    " (docs/host-profiles.md lists them)");
            }
            const std::string codePath = memberPath(codesPath, key);
            members(code, codePath, {"count", "examples"}, "field");
            CodeTally& byCode = tally.byReason[static_cast<std::size_t>(*reason)];
            byCode.count = positive(code.at("count"), memberPath(codePath, "count"));
            sum = add(sum, byCode.count, codesPath);
            const std::string examplesPath = memberPath(codePath, "examples");
            std::vector<std::string> examples = strings(code.at("examples"), examplesPath);
            if (examples.size() != std::min(byCode.count, kExamples)) {
                fail(examplesPath, "holds " + std::to_string(examples.size()) +
                                       " files, where a count of " + std::to_string(byCode.count) +
                                       " keeps " +
                                       std::to_string(std::min(byCode.count, kExamples)));
            }
            for (std::size_t e = 0; e < examples.size(); ++e) {
                whole(examples[e], itemPath(examplesPath, e));
                within(examples[e], itemPath(examplesPath, e));
            }
            byCode.examples = std::move(examples);
        }
        if (sum != tally.count) {
            fail(path, "counts " + std::to_string(tally.count) + " machines, but its codes count " +
                           std::to_string(sum));
        }
        return tally.count;
    }

    // A list of the first kListed of `total` entries (`counted` names where
    // the total stands), each a file and a message.
    void readListed(const json& array, const std::string& path, std::vector<Listed>& into,
                    std::size_t total, const char* counted) const {
        objects(array, path);
        if (array.size() != std::min(total, kListed)) {
            fail(path, "lists " + std::to_string(array.size()) + ", where " + counted + " of " +
                           std::to_string(total) + " keeps " +
                           std::to_string(std::min(total, kListed)));
        }
        for (std::size_t i = 0; i < array.size(); ++i) {
            const std::string itemAt = itemPath(path, i);
            members(array[i], itemAt, {"file", "message"}, "field");
            into.push_back({file(array[i].at("file"), memberPath(itemAt, "file")),
                            name(array[i].at("message"), memberPath(itemAt, "message"))});
        }
    }

    JsonDocument& document_;
    std::string_view origin_;
    Tally tally_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

Tally readSummary(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        cannotRead(path, static_cast<int>(std::errc::is_a_directory));
    }
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        cannotRead(path, errno);
    }
    std::FILE* const stream = file.get();
    const ReadBytes read = [stream, &path](char* into, std::size_t size) {
        errno = 0;
        const std::size_t got = std::fread(into, 1, size, stream);
        if (got == 0 && std::ferror(stream) != 0) {
            cannotRead(path, errno);
        }
        return got;
    };
    JsonDocument document = parseJson(read, path);
    return SummaryReader(document, path).read();
}

} // namespace accelprops
