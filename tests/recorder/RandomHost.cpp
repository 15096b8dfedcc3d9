// Draws media cores and writes them as host profiles.
#include "RandomHost.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace recordertest {
namespace {

using namespace std::string_literals;

// Builds simulated media cores from one random generator and writes them as JSON. Drawing follows
// a dependency order: accelerator names first, then the entry lists filed under them, then
// refusals taken from those lists. The helpers advance the same generator, so adding, removing or
// reordering a draw changes what a seed yields from there on. Small pools make equal names recur
// across accelerators and sides. Writing draws nothing.
const std::vector<std::string>& namePool() {
    static const std::vector<std::string> pool = {
        "mfx",
        "nvenc",
        "nvdec",
        "amf",
        "",
        "MFX",
        "mfx ",
        "a\"b\\c",
        "nul\0mid"s,
        "\0"s,
        "tab\there",
        "caf\xc3\xa9",
        std::string(300, 'n'),
    };
    return pool;
}

// The s suffix keeps the full length of a literal that holds a NUL; read through a plain char
// pointer, "\0nul" would become an empty string.
const std::vector<std::string>& entryPool() {
    static const std::vector<std::string> pool = {
        "h264",         "hevc",
        "av1",          "",
        "q\"uote",      "back\\slash",
        "\0nul"s,       "line\nfeed",
        "\xe2\x82\xac", std::string(1000, 'e'),
    };
    return pool;
}

// Both bounds are inclusive, hence size() - 1. The pool must not be empty, or that subtraction
// wraps around to the largest size_t.
template <class T> const T& pick(const std::vector<T>& pool, std::mt19937& random) {
    return pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
}

bool chance(std::mt19937& random, double p) { return std::bernoulli_distribution(p)(random); }

std::size_t upTo(std::mt19937& random, std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n)(random);
}

// Draws with replacement, so a list can hold the same string twice. With most = 4 the length is 0
// to 4.
simhost::Names someOf(const std::vector<std::string>& pool, std::size_t most,
                      std::mt19937& random) {
    simhost::Names names(upTo(random, most));
    for (std::string& name : names) {
        name = pick(pool, random);
    }
    return names;
}

// Entries filed under some of the accelerators' names, and perhaps under
// a name that no accelerator has.
std::map<std::string, simhost::Names> filed(const simhost::MediaCore& core, std::mt19937& random) {
    std::map<std::string, simhost::Names> lists;
    for (const auto& [type, name] : core.implNames) {
        (void)type;
        // Accelerators sharing a name each get a draw, and a later list replaces the earlier one
        // under that name.
        if (chance(random, 0.6)) {
            lists[name] = someOf(entryPool(), 4, random);
        }
    }
    if (chance(random, 0.3)) {
        lists[pick(namePool(), random)] = someOf(entryPool(), 4, random);
    }
    return lists;
}

// Some of the entries filed under each name refused, and a pair never asked.
std::set<std::pair<std::string, std::string>>
refusals(const std::map<std::string, simhost::Names>& lists, std::mt19937& random) {
    std::set<std::pair<std::string, std::string>> refused;
    for (const auto& [name, entries] : lists) {
        for (const std::string& entry : entries) {
            // Each copy of a repeated entry gets its own draw, but the set keeps one pair: an
            // entry listed twice is refused with probability 1 - 0.6 * 0.6 = 0.64.
            if (chance(random, 0.4)) {
                refused.emplace(entry, name);
            }
        }
    }
    if (chance(random, 0.3)) {
        refused.emplace(pick(entryPool(), random), pick(namePool(), random));
    }
    return refused;
}

nlohmann::json listsJson(const std::map<std::string, simhost::Names>& lists) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [name, entries] : lists) {
        object[name] = entries;
    }
    return object;
}

// A null policy is written as null and its refusals are dropped. Otherwise the pairs are regrouped
// by name: (h264, mfx) and (hevc, mfx) become {"disabled": {"mfx": ["h264", "hevc"]}}.
nlohmann::json policyJson(bool null, const std::set<std::pair<std::string, std::string>>& refused) {
    if (null) {
        return nullptr;
    }
    std::map<std::string, simhost::Names> byName;
    for (const auto& [entry, name] : refused) {
        byName[name].push_back(entry);
    }
    return {{"disabled", listsJson(byName)}};
}

} // namespace

simhost::MediaCore randomMediaCore(std::mt19937& random) {
    static constexpr std::array<std::int32_t, 4> kTypes = {1, 0, 4, 3};
    simhost::MediaCore core;
    for (const std::int32_t type : kTypes) {
        if (chance(random, 0.85)) {
            core.implNames[type] = pick(namePool(), random);
        }
    }
    core.decoderImplNames = someOf(namePool(), 4, random);
    core.encoderImplNames = someOf(namePool(), 4, random);
    core.decoders = filed(core, random);
    core.encoders = filed(core, random);
    core.decoderDisabled = refusals(core.decoders, random);
    core.encoderDisabled = refusals(core.encoders, random);
    // The null flags leave the lists and refusals drawn above in place, so a core can hold data
    // that its profile omits.
    core.nullFactory = chance(random, 0.1);
    core.nullEncoderPolicy = chance(random, 0.15);
    core.nullDecoderPolicy = chance(random, 0.15);
    return core;
}

std::string profileText(const simhost::MediaCore& core, const std::string& description) {
    static const std::map<std::int32_t, const char*> kKeys = {
        {1, "IM_HW"}, {0, "NVENC"}, {4, "NVDEC"}, {3, "AMF"}};
    nlohmann::ordered_json profile;
    profile["description"] = description;
    nlohmann::json names = nlohmann::json::object();
    for (const auto& [type, name] : core.implNames) {
        // at() throws for a type outside the four keys, so a new type must be added to kKeys too.
        names[kKeys.at(type)] = name;
    }
    profile["implNames"] = names;
    if (core.nullFactory) {
        profile["codecFactory"] = nullptr;
    } else {
        profile["codecFactory"] = {{"decoderImplNames", core.decoderImplNames},
                                   {"encoderImplNames", core.encoderImplNames},
                                   {"decoders", listsJson(core.decoders)},
                                   {"encoders", listsJson(core.encoders)}};
    }
    profile["encoderPolicy"] = policyJson(core.nullEncoderPolicy, core.encoderDisabled);
    profile["decoderPolicy"] = policyJson(core.nullDecoderPolicy, core.decoderDisabled);
    // dump() throws on text that is not UTF-8, so the pools must hold valid UTF-8 only; NUL and
    // control characters are escaped.
    return profile.dump(2) + "\n";
}

} // namespace recordertest
