// The diff of two runs, computed from their explanations' facts.
#include "many/Diff.h"

#include <algorithm>
#include <set>
#include <utility>

#include "explaining/ExplanationText.h"
#include "simhost/Journal.h"

namespace accelprops {
namespace {

// The fact of the call a run threw from.
constexpr const char* kThrownFact = "thrown";

bool asked(const FactValue& value) { return !std::holds_alternative<std::monostate>(value); }

FactValue ifAsked(bool answered, FactValue answer) {
    return answered ? std::move(answer) : FactValue{};
}

// The answers of one side that a property's rule reads, as its facts name them.
struct SideAnswers {
    const Explanations& run;
    const AcceleratorExplanation& accelerator;
    const Explanation& property;

    const AcceleratorFacts& facts() const { return accelerator.facts; }

    FactValue implName() const {
        return ifAsked(facts().implName.has_value(),
                       std::string(facts().implName.value_or(std::string_view())));
    }
    FactValue nullFactory() const { return ifAsked(run.factoryAnswered, run.nullFactory); }
    FactValue filed(Side side) const {
        const std::optional<std::size_t>& filed = facts().side(side).filed;
        return ifAsked(filed.has_value(), filed.value_or(0));
    }
    FactValue listedOn() const {
        return ifAsked(facts().listingAnswered, std::string(facts().listedOnName()));
    }
    FactValue nullPolicy(Side side) const {
        return ifAsked(run.policyAnswered[index(side)], run.nullPolicy[index(side)]);
    }
    bool nullPolicyHandedOut(Side side) const {
        return run.policyAnswered[index(side)] && run.nullPolicy[index(side)];
    }
    bool entriesAsked(Side side) const { return run.entriesJudged(side); }
    FactValue thrown() const {
        if (const ThrownCall* call = run.thrownFor(property)) {
            return ThrownAt{call->position, simhost::opName(call->op)};
        }
        return {};
    }
    FactValue mapHolds() const {
        return ifAsked(property.mapHolds.has_value(), property.mapHolds.value_or(""));
    }
};

std::string sideFact(const char* fact, Side side) {
    return std::string(fact) + "." + sideName(side);
}

SetChange setChange(const std::set<std::string>& a, const std::set<std::string>& b) {
    SetChange change;
    for (const std::string& x : b) {
        if (a.count(x) == 0) {
            change.added.push_back(x);
        }
    }
    for (const std::string& x : a) {
        if (b.count(x) == 0) {
            change.removed.push_back(x);
        }
    }
    return change;
}

// What two sides' answers say for a property: an _AVAILABLE key's rule reads
// the name, the factory and the entries filed on each side; an _ENABLED
// key's also the listing, the policies and the entries they judged. An
// answer that one side never asked is no change: it is noted as not asked
// by that side when the other side asked it.
class Comparison {
public:
    Comparison(const SideAnswers& a, const SideAnswers& b, Property property) {
        answer("implName", a.implName(), b.implName());
        answer("nullFactory", a.nullFactory(), b.nullFactory());
        for (const Side side : kSides) {
            answer(sideFact("filed", side), a.filed(side), b.filed(side));
        }
        if (property == Property::Enabled) {
            answer("listedOn", a.listedOn(), b.listedOn());
            for (const Side side : kSides) {
                answer(sideFact("nullPolicy", side), a.nullPolicy(side), b.nullPolicy(side));
                // A null policy is not asked about its entries: its change says why.
                if (a.nullPolicyHandedOut(side) || b.nullPolicyHandedOut(side) ||
                    !bothAsked(sideFact("entries", side), a.entriesAsked(side),
                               b.entriesAsked(side))) {
                    continue;
                }
                entries(side, a.facts().side(side).judged, b.facts().side(side).judged);
            }
        }
        // `none` here is an answer of its own: no throw, no stale value.
        held(kThrownFact, a.thrown(), b.thrown());
        held("mapHolds", a.mapHolds(), b.mapHolds());
    }

    std::vector<FactChange> changes;
    std::array<std::vector<std::string>, kDiffSides> notAsked;

private:
    // Whether both sides asked; else the side that did not is noted.
    bool bothAsked(const std::string& fact, bool x, bool y) {
        if (x != y) {
            notAsked[x ? 1 : 0].push_back(fact);
        }
        return x && y;
    }
    void held(const std::string& fact, FactValue x, FactValue y) {
        if (x != y) {
            changes.push_back({fact, ValueChange{std::move(x), std::move(y)}});
        }
    }
    void answer(const std::string& fact, FactValue x, FactValue y) {
        if (bothAsked(fact, asked(x), asked(y))) {
            held(fact, std::move(x), std::move(y));
        }
    }
    // The entries under the name, and the policy's refusals of them.
    void entries(Side side, const JudgedList& x, const JudgedList& y) {
        std::array<std::set<std::string>, kDiffSides> all;
        std::array<std::set<std::string>, kDiffSides> refused;
        for (std::size_t s = 0; s < kDiffSides; ++s) {
            for (const Judged& j : s == 0 ? x : y) {
                all[s].emplace(j.entry);
                if (j.refused) {
                    refused[s].emplace(j.entry);
                }
            }
        }
        for (const auto& [fact, sets] :
             {std::pair{"entries", &all}, std::pair{"refusedBy", &refused}}) {
            SetChange change = setChange((*sets)[0], (*sets)[1]);
            if (!change.added.empty() || !change.removed.empty()) {
                changes.push_back({sideFact(fact, side), std::move(change)});
            }
        }
    }
};

std::optional<std::string> valueOf(const Outcome& outcome, const std::string& key) {
    const auto found = outcome.params.find(key);
    return found != outcome.params.end() ? std::optional<std::string>(found->second) : std::nullopt;
}

DiffKeySide keySide(const Outcome& outcome, const KeyExplanation& key) {
    return {valueOf(outcome, key.property->key), key.property->reason,
            reasonText(outcome.reading, *key.accelerator, *key.property)};
}

DiffRun diffRun(const std::string& file, const Outcome& outcome) {
    return {file, outcome.end, outcome.stage, outcome.message};
}

} // namespace

RunDiff diffRuns(const std::string& fileA, const Outcome& a, const std::string& fileB,
                 const Outcome& b) {
    RunDiff diff;
    diff.runs = {diffRun(fileA, a), diffRun(fileB, b)};
    const auto keysA = inMapOrder(a.reading);
    const auto keysB = inMapOrder(b.reading);
    std::set<std::string_view> withDifferingValue; // accelerators' prefixes
    for (std::size_t k = 0; k < kKeys; ++k) {
        const KeyExplanation& x = keysA[k];
        const KeyExplanation& y = keysB[k];
        const std::string& key = x.property->key;
        if (valueOf(a, key) == valueOf(b, key)) {
            continue;
        }
        withDifferingValue.insert(x.accelerator->accelerator.prefix);
        Comparison compared({a.reading, *x.accelerator, *x.property},
                            {b.reading, *y.accelerator, *y.property}, x.property->property);
        diff.differing.push_back({key,
                                  {keySide(a, x), keySide(b, y)},
                                  std::move(compared.changes),
                                  std::move(compared.notAsked)});
    }
    for (std::size_t i = 0; i < a.reading.accelerators.size(); ++i) {
        const AcceleratorExplanation& x = a.reading.accelerators[i];
        const AcceleratorExplanation& y = b.reading.accelerators[i];
        if (withDifferingValue.count(x.accelerator.prefix) != 0) {
            continue;
        }
        std::vector<FactChange> changed =
            Comparison({a.reading, x, x.enabled}, {b.reading, y, y.enabled}, Property::Enabled)
                .changes;
        // The call a run threw from is its end, said once with the runs, not an answer.
        changed.erase(std::remove_if(changed.begin(), changed.end(),
                                     [](const FactChange& c) { return c.fact == kThrownFact; }),
                      changed.end());
        if (!changed.empty()) {
            diff.answersChanged.push_back({std::string(x.accelerator.prefix), std::move(changed)});
        }
    }
    diff.equal = diff.differing.empty();
    // How a run ended is part of what differs: a throw against a whole run
    // differs even where equal pre-filled values make the maps equal.
    diff.sameEnd = a.end == b.end && a.stage == b.stage;
    return diff;
}

} // namespace accelprops
