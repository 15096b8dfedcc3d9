// The diff of two runs, computed from their reasons' facts.
#include "many/Diff.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/DisplayText.h"
#include "explaining/ExplanationText.h"
#include "explaining/ReasonCodes.h"
#include "many/Machine.h"
#include "reading/Profile.h"
#include "render/html/ManyPages.h"
#include "render/json/FactsJson.h"
#include "render/json/JsonText.h"
#include "render/text/EndText.h"
#include "running/Run.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

struct Compared {
    std::string file;
    Outcome outcome;
};

Compared runProfile(const std::string& path) {
    return {path, runFiller(loadProfile(path), Detail::Entries)};
}

std::optional<std::string> valueOf(const Outcome& outcome, const std::string& key) {
    const auto found = outcome.params.find(key);
    return found != outcome.params.end() ? std::optional<std::string>(found->second) : std::nullopt;
}

// The entries of a side's facts, by name: whether refused.
std::vector<std::pair<std::string, bool>> judged(const ordered_json& entries) {
    std::vector<std::pair<std::string, bool>> out;
    for (const ordered_json& e : entries) {
        out.emplace_back(e["entry"].get<std::string>(), e["refused"].get<bool>());
    }
    return out;
}

ordered_json addedRemoved(const std::set<std::string>& a, const std::set<std::string>& b) {
    ordered_json added = ordered_json::array();
    ordered_json removed = ordered_json::array();
    for (const std::string& x : b) {
        if (a.count(x) == 0) {
            added.push_back(x);
        }
    }
    for (const std::string& x : a) {
        if (b.count(x) == 0) {
            removed.push_back(x);
        }
    }
    return {{"added", std::move(added)}, {"removed", std::move(removed)}};
}

// What two keys' facts say of the answers that the key's rule reads: an
// _AVAILABLE key's the name, the factory and the entries filed on each side
// asked; an _ENABLED key's also the listing, the policies and the entries
// they judged. `changes`: {"fact", "from", "to"} for a value, {"fact",
// "added", "removed"} for the entries under the name and the refusals of
// each policy. An answer that one side never asked is no change: `notAsked`
// names it for that side ("a", "b") when the other side asked it.
struct Comparison {
    ordered_json changes = ordered_json::array();
    ordered_json notAsked = {{"a", ordered_json::array()}, {"b", ordered_json::array()}};
};

Comparison compare(const ordered_json& a, const ordered_json& b, Property property) {
    Comparison out;
    // Whether both sides asked; else the side that did not is noted.
    const auto bothAsked = [&](const std::string& fact, const ordered_json& x,
                               const ordered_json& y) {
        if (x.is_null() != y.is_null()) {
            out.notAsked[x.is_null() ? "a" : "b"].push_back(fact);
        }
        return !x.is_null() && !y.is_null();
    };
    // `null` here is an answer of its own: no throw, no stale value.
    const auto held = [&](const std::string& fact, const ordered_json& x, const ordered_json& y) {
        if (x != y) {
            out.changes.push_back({{"fact", fact}, {"from", x}, {"to", y}});
        }
    };
    const auto answer = [&](const std::string& fact, const ordered_json& x, const ordered_json& y) {
        if (bothAsked(fact, x, y)) {
            held(fact, x, y);
        }
    };
    const auto member = [](const ordered_json& facts, const char* name) {
        return facts.contains(name) ? facts[name] : ordered_json(nullptr);
    };
    answer("implName", a["implName"], b["implName"]);
    answer("nullFactory", a["nullFactory"], b["nullFactory"]);
    for (const char* side : {"decoder", "encoder"}) {
        answer(std::string("filed.") + side, a["filed"][side], b["filed"][side]);
    }
    if (property == Property::Enabled) {
        answer("listedOn", a["listedOn"], b["listedOn"]);
        for (const char* side : {"decoder", "encoder"}) {
            answer(std::string("nullPolicy.") + side, a["nullPolicy"][side], b["nullPolicy"][side]);
            // A null policy is not asked about its entries: its change says why.
            const bool nullPolicy = a["nullPolicy"][side] == true || b["nullPolicy"][side] == true;
            if (nullPolicy || !bothAsked(std::string("entries.") + side, a["entries"][side],
                                         b["entries"][side])) {
                continue;
            }
            std::set<std::string> entriesA;
            std::set<std::string> entriesB;
            std::set<std::string> refusedA;
            std::set<std::string> refusedB;
            for (const auto& [entry, refused] : judged(a["entries"][side])) {
                entriesA.insert(entry);
                if (refused) {
                    refusedA.insert(entry);
                }
            }
            for (const auto& [entry, refused] : judged(b["entries"][side])) {
                entriesB.insert(entry);
                if (refused) {
                    refusedB.insert(entry);
                }
            }
            for (const auto& [fact, x, y] :
                 {std::tuple{std::string("entries.") + side, &entriesA, &entriesB},
                  std::tuple{std::string("refusedBy.") + side, &refusedA, &refusedB}}) {
                ordered_json change = addedRemoved(*x, *y);
                if (!change["added"].empty() || !change["removed"].empty()) {
                    out.changes.push_back({{"fact", fact},
                                           {"added", std::move(change["added"])},
                                           {"removed", std::move(change["removed"])}});
                }
            }
        }
    }
    held("thrown", a["thrown"], b["thrown"]);
    held("mapHolds", member(a, "mapHolds"), member(b, "mapHolds"));
    return out;
}

// A change in the table's words, e.g. `refused by the encoder policy: added "h264_nvenc"`.
std::string changeText(const ordered_json& change) {
    const std::string fact = change["fact"].get<std::string>();
    const auto shownValue = [](const ordered_json& v) {
        if (v.is_null()) {
            return std::string("none");
        }
        if (v.is_string()) {
            return inQuotes(v.get<std::string>());
        }
        if (v.is_object()) {
            return "call " + std::to_string(v["call"].get<std::size_t>()) + " (" +
                   v["op"].get<std::string>() + ")";
        }
        return v.dump();
    };
    if (!change.contains("added")) {
        return fact + ": " + shownValue(change["from"]) + " -> " + shownValue(change["to"]);
    }
    std::string text = fact + ":";
    for (const char* what : {"added", "removed"}) {
        if (change[what].empty()) {
            continue;
        }
        text += text.back() == ':' ? " " : "; ";
        text += what;
        for (std::size_t i = 0; i < change[what].size(); ++i) {
            text += (i == 0 ? " " : ", ") + inQuotes(change[what][i].get<std::string>());
        }
    }
    return text;
}

struct KeyReading {
    const AcceleratorExplanation* accelerator;
    const Explanation* property;
};

std::vector<KeyReading> byKey(const Explanations& run) {
    std::vector<KeyReading> keys;
    for (const AcceleratorExplanation& a : run.accelerators) {
        keys.push_back({&a, &a.available});
        keys.push_back({&a, &a.enabled});
    }
    std::sort(keys.begin(), keys.end(), [](const KeyReading& x, const KeyReading& y) {
        return x.property->key < y.property->key;
    });
    return keys;
}

ordered_json sideJson(const Compared& side, const KeyReading& reading) {
    const std::optional<std::string> value = valueOf(side.outcome, reading.property->key);
    return {{"value", value ? ordered_json(*value) : ordered_json(nullptr)},
            {"code", reasonCode(reading.property->reason)},
            {"text", reasonText(side.outcome.reading, *reading.accelerator, *reading.property)}};
}

ordered_json runJson(const Compared& side) {
    const Outcome& o = side.outcome;
    return {
        {"file", side.file},
        {"end", endCode(machineEndOf(o.end))},
        {"stage", o.end == RunEnd::Completed ? ordered_json(nullptr) : ordered_json(o.stage)},
        {"message", o.end == RunEnd::Completed ? ordered_json(nullptr) : ordered_json(o.message)}};
}

} // namespace

int printDiff(std::ostream& out, Format format, const std::string& pathA,
              const std::string& pathB) {
    const Compared a = runProfile(pathA);
    const Compared b = runProfile(pathB);
    const std::vector<KeyReading> keysA = byKey(a.outcome.reading);
    const std::vector<KeyReading> keysB = byKey(b.outcome.reading);

    ordered_json differing = ordered_json::array();
    ordered_json quiet = ordered_json::array(); // {"accelerator", "changes"}
    std::set<std::string> loud;                 // accelerators with a key that differs
    for (std::size_t k = 0; k < keysA.size(); ++k) {
        const std::string& key = keysA[k].property->key;
        const ordered_json factsA =
            factsJson(a.outcome.reading, *keysA[k].accelerator, *keysA[k].property);
        const ordered_json factsB =
            factsJson(b.outcome.reading, *keysB[k].accelerator, *keysB[k].property);
        if (valueOf(a.outcome, key) != valueOf(b.outcome, key)) {
            loud.emplace(keysA[k].accelerator->accelerator.prefix);
            Comparison compared = compare(factsA, factsB, keysA[k].property->property);
            differing.push_back({{"key", key},
                                 {"a", sideJson(a, keysA[k])},
                                 {"b", sideJson(b, keysB[k])},
                                 {"changes", std::move(compared.changes)},
                                 {"notAsked", std::move(compared.notAsked)}});
        }
    }
    for (std::size_t i = 0; i < a.outcome.reading.accelerators.size(); ++i) {
        const AcceleratorExplanation& x = a.outcome.reading.accelerators[i];
        const AcceleratorExplanation& y = b.outcome.reading.accelerators[i];
        const std::string prefix(x.accelerator.prefix);
        if (loud.count(prefix) != 0) {
            continue;
        }
        ordered_json changed =
            compare(factsJson(a.outcome.reading, x, x.enabled),
                    factsJson(b.outcome.reading, y, y.enabled), Property::Enabled)
                .changes;
        // The call a run threw from is its end, said once above, not an answer.
        changed.erase(std::remove_if(changed.begin(), changed.end(),
                                     [](const ordered_json& c) { return c["fact"] == "thrown"; }),
                      changed.end());
        if (!changed.empty()) {
            quiet.push_back({{"accelerator", prefix}, {"changes", std::move(changed)}});
        }
    }
    // How a run ended is part of what differs: a throw against a whole run
    // differs even where equal pre-filled values make the maps equal.
    const bool sameEnd = a.outcome.end == b.outcome.end && a.outcome.stage == b.outcome.stage;
    const int status = differing.empty() && sameEnd ? kDiffEqual : kDiffDiffer;

    if (format != Format::Table) {
        const ordered_json diff = {{"a", runJson(a)},
                                   {"b", runJson(b)},
                                   {"equal", differing.empty()},
                                   {"sameEnd", sameEnd},
                                   {"differing", std::move(differing)},
                                   {"answersChanged", std::move(quiet)}};
        if (format == Format::Html) {
            printDiffPage(out, diff);
        } else {
            out << jsonText(diff) << "\n";
        }
        return status;
    }
    out << "--- " << shown(a.file) << ": " << endText(a.outcome, inQuotes, verbatim) << "\n";
    out << "+++ " << shown(b.file) << ": " << endText(b.outcome, inQuotes, verbatim) << "\n";
    if (differing.empty()) {
        out << "the eight values are equal\n";
    }
    if (!sameEnd) {
        out << "the runs ended differently\n";
    }
    const auto valueText = [](const ordered_json& v) {
        return v.is_null() ? std::string("(none)") : shown(v.get<std::string>());
    };
    for (const ordered_json& d : differing) {
        out << "\n"
            << d["key"].get<std::string>() << ": " << valueText(d["a"]["value"]) << " -> "
            << valueText(d["b"]["value"]) << "\n";
        for (const char* side : {"a", "b"}) {
            out << "  " << (side[0] == 'a' ? "- " : "+ ") << d[side]["code"].get<std::string>()
                << ": " << d[side]["text"].get<std::string>() << "\n";
        }
        for (const ordered_json& change : d["changes"]) {
            out << "  " << changeText(change) << "\n";
        }
        for (const char* side : {"a", "b"}) {
            const ordered_json& facts = d["notAsked"][side];
            for (std::size_t i = 0; i < facts.size(); ++i) {
                out << (i == 0 ? std::string("  ") + (side[0] == 'a' ? "- " : "+ ") + "not asked: "
                               : std::string(", "))
                    << facts[i].get<std::string>() << (i + 1 == facts.size() ? "\n" : "");
            }
        }
    }
    if (!quiet.empty()) {
        out << "\nanswers that changed no value:\n";
        for (const ordered_json& q : quiet) {
            for (const ordered_json& change : q["changes"]) {
                out << "  " << q["accelerator"].get<std::string>() << ": " << changeText(change)
                    << "\n";
            }
        }
    }
    return status;
}

} // namespace accelprops
