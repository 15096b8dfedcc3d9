// Indexes what the host answered by question and computes each property's
// explanation from the questions that the filler's rule implies.
#include "explaining/Explain.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace accelprops {
namespace {

using simhost::AnswerKind;
using simhost::Journal;
using simhost::Op;
using StringId = Journal::StringId;

Side sideOf(Op op) {
    switch (op) {
    case Op::GetEncoderPolicy:
    case Op::GetEncoderImplNames:
    case Op::GetEncodersForImpl:
        return Side::Encoder;
    default:
        return Side::Decoder;
    }
}

// A map of the few keys that a run's questions have (four accelerator
// values, their names, one selector), searched in order: a key's hash and
// node cost more than the search (the summary's 40 µs of processor time a
// profile). A value stays where it is until another key is added.
template <class Key, class Value> class FewMap {
public:
    const Value* find(Key key) const {
        for (const auto& [k, value] : items_) {
            if (k == key) {
                return &value;
            }
        }
        return nullptr;
    }
    // The value of `key`, added as `make()` when absent.
    template <class Make> Value& findOrAdd(Key key, const Make& make) {
        for (auto& [k, value] : items_) {
            if (k == key) {
                return value;
            }
        }
        return items_.emplace_back(key, make()).second;
    }
    Value& operator[](Key key) {
        return findOrAdd(key, [] { return Value(); });
    }

private:
    std::vector<std::pair<Key, Value>> items_;
};

// One policy's answers about the entries filed under one name.
struct PolicyAnswers {
    std::size_t refused = 0; // answers, repeats included
    // Detail::Entries: each entry once, in the order first asked.
    std::vector<std::pair<StringId, Judged>> entries;
    // The index in `entries` of each, once there are more than kScanned.
    std::unordered_map<StringId, std::size_t> at;

    // A few entries are looked for one by one, not hashed: no node per
    // entry (JSON Lines within 10 % of the json summary's cost).
    static constexpr std::size_t kScanned = 32;

    // The index of `entry` in `entries`, added as refused or not if new.
    std::size_t indexOf(StringId entry, bool isRefused) {
        if (entries.size() < kScanned) {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].first == entry) {
                    return i;
                }
            }
        } else {
            if (at.empty()) {
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    at.emplace(entries[i].first, i);
                }
            }
            const auto [found, fresh] = at.try_emplace(entry, entries.size());
            if (!fresh) {
                return found->second;
            }
        }
        if (entries.empty()) {
            entries.reserve(kScanned / 4); // the few a name usually files at once
        }
        entries.emplace_back(entry, Judged{{}, isRefused, 0});
        return entries.size() - 1;
    }
};

// What the host answered in one run, by question: each distinct question
// once however many times it was asked, with the first answer it got.
class Answers {
public:
    // A call that threw gave no answer: the questions it asked are not answered.
    Answers(const Journal& calls, Detail detail) {
        for (const Journal::Record& call : calls) {
            if (call.kind != AnswerKind::Threw) {
                take(call, detail);
            } else if (!thrown) {
                thrown = call;
            }
        }
    }

    // The first call that the host threw from, found in the same pass.
    std::optional<Journal::Record> thrown;

    bool nullFactory = false;
    std::array<bool, 2> nullPolicy{};
    bool factoryAnswered = false;
    std::array<bool, 2> policyAnswered{};

    // AcceleratorTypeToImplName(value): the name, and how many times it was answered.
    struct Name {
        StringId id = 0;
        std::size_t answered = 0;
    };
    const Name* name(std::int32_t value) const { return names_.find(value); }
    // GetDecoderImplNames(selector) / GetEncoderImplNames(selector): the answer's record.
    const Journal::Record* implNames(Side side, std::int32_t selector) const {
        return lists_[index(side)].find(selector);
    }
    // GetDecodersForImpl(name) / GetEncodersForImpl(name).
    std::optional<std::size_t> filed(Side side, StringId name) const {
        const auto* found = filed_[index(side)].find(name);
        return found != nullptr ? std::optional<std::size_t>(*found) : std::nullopt;
    }
    // IsImplDisabled(entry, name) on the side's policy, for every entry.
    const PolicyAnswers* policy(Side side, StringId name) const {
        return policies_[index(side)].find(name);
    }

private:
    void take(const Journal::Record& call, Detail detail) {
        switch (call.op) {
        case Op::GetCodecFactory:
            factoryAnswered = factoryAnswered || call.kind == AnswerKind::Handle;
            nullFactory = nullFactory || (call.kind == AnswerKind::Handle && !call.value);
            break;
        case Op::GetEncoderPolicy:
        case Op::GetDecoderPolicy:
            if (call.kind == AnswerKind::Handle) {
                policyAnswered[index(sideOf(call.op))] = true;
                nullPolicy[index(sideOf(call.op))] =
                    nullPolicy[index(sideOf(call.op))] || !call.value;
            }
            break;
        case Op::AcceleratorTypeToImplName:
            if (call.kind == AnswerKind::Name && call.argCount > 0) {
                const auto value = static_cast<std::int32_t>(call.args[0]);
                if (lastName_ == nullptr || lastValue_ != value) {
                    lastName_ = &names_[value];
                    lastValue_ = value;
                }
                lastName_->id =
                    lastName_->answered == 0 ? static_cast<StringId>(call.answer) : lastName_->id;
                ++lastName_->answered;
            }
            break;
        case Op::GetDecoderImplNames:
        case Op::GetEncoderImplNames:
            if (call.kind == AnswerKind::NameList && call.argCount > 0) {
                lists_[index(sideOf(call.op))].findOrAdd(static_cast<std::int32_t>(call.args[0]),
                                                         [&] { return call; });
            }
            break;
        case Op::GetDecodersForImpl:
        case Op::GetEncodersForImpl:
            if (call.kind == AnswerKind::Entries && call.argCount > 0 && call.textArgs) {
                filed_[index(sideOf(call.op))].findOrAdd(
                    call.args[0], [&] { return static_cast<std::size_t>(call.answer); });
            }
            break;
        case Op::IsImplDisabled:
            if (call.kind == AnswerKind::Bool && call.argCount > 1 && call.textArgs) {
                const Side side =
                    call.object == simhost::Object::EncoderPolicy ? Side::Encoder : Side::Decoder;
                if (last_.policy == nullptr || last_.side != side || last_.name != call.args[1]) {
                    last_ = {side, call.args[1], &policies_[index(side)][call.args[1]], {}};
                }
                judge(call.args[0], call.value, detail);
            }
            break;
        default:
            break;
        }
    }

    void judge(StringId entry, bool refused, Detail detail) {
        PolicyAnswers& policy = *last_.policy;
        policy.refused += refused ? 1U : 0U;
        if (detail != Detail::Entries) {
            return;
        }
        if (!last_.entry || policy.entries[*last_.entry].first != entry) {
            last_.entry = policy.indexOf(entry, refused);
        }
        ++policy.entries[*last_.entry].second.times;
    }

    FewMap<std::int32_t, Name> names_;
    std::array<FewMap<std::int32_t, Journal::Record>, 2> lists_;
    std::array<FewMap<StringId, std::size_t>, 2> filed_;
    std::array<FewMap<StringId, PolicyAnswers>, 2> policies_;
    // The last question of each kind: the filler asks the same one many
    // times in a row (the 10 s bound on 16.7 million entries under one name).
    Name* lastName_ = nullptr;
    std::int32_t lastValue_ = 0;
    struct LastPolicy {
        Side side = Side::Decoder;
        StringId name = 0;
        PolicyAnswers* policy = nullptr;
        std::optional<std::size_t> entry; // in policy->entries
    } last_;
};

// The filler's kAllImplNames: the one selector it asks the lists for.
constexpr std::int32_t kAllImplNames = 0;

bool lists(const Journal& calls, const Journal::Record& list, std::string_view name) {
    for (std::size_t k = 0; k < list.listSize; ++k) {
        if (calls.listItem(list, k) == name) {
            return true;
        }
    }
    return false;
}

// Each side's list of implementation names, as the filler asks for it.
std::array<ImplNames, 2> implNamesOf(const Journal& calls, const Answers& answers, Detail detail) {
    std::array<ImplNames, 2> lists;
    for (const Side side : kSides) {
        ImplNames& names = lists[index(side)];
        if (const Journal::Record* list = answers.implNames(side, kAllImplNames)) {
            names.state = ImplNames::State::Answered;
            if (detail == Detail::Entries) {
                names.names.reserve(list->listSize);
            }
            for (std::size_t k = 0; detail == Detail::Entries && k < list->listSize; ++k) {
                names.names.push_back(calls.listItem(*list, k));
            }
        } else if (answers.nullFactory) {
            names.state = ImplNames::State::NoFactory;
        }
    }
    return lists;
}

// The answers about one accelerator, looked up by the questions that the
// filler asks about it.
// `shared`: the judged entries already listed, by side and name, which the
// accelerators of one name share.
// At most one per side and accelerator: looked for one by one, no node
// each (JSON Lines within 10 % of the json summary's cost).
class SharedJudged {
public:
    JudgedList& operator[](std::pair<std::size_t, StringId> sideAndName) {
        for (auto& [key, list] : lists_) {
            if (key == sideAndName) {
                return list;
            }
        }
        return lists_.emplace_back(sideAndName, JudgedList()).second;
    }

private:
    std::vector<std::pair<std::pair<std::size_t, StringId>, JudgedList>> lists_;
};
AcceleratorFacts factsOf(const Journal& calls, const Answers& answers, const Accelerator& a,
                         std::size_t sharing, SharedJudged& shared) {
    AcceleratorFacts facts;
    const Answers::Name* name = answers.name(a.value);
    if (name == nullptr) {
        return facts;
    }
    facts.implName = calls.string(name->id);
    facts.listingAnswered = true;
    for (const Side side : kSides) {
        const Journal::Record* list = answers.implNames(side, kAllImplNames);
        if (!facts.listedOn) {
            facts.listingAnswered = facts.listingAnswered && list != nullptr;
            if (list != nullptr && lists(calls, *list, *facts.implName)) {
                facts.listedOn = side;
            }
        }
        SideFacts& s = facts.sides[index(side)];
        s.filed = answers.filed(side, name->id);
        // Every accelerator of the name judges each of its entries once:
        // the policy's answers are shared among `sharing` of them.
        if (const PolicyAnswers* policy = answers.policy(side, name->id)) {
            s.refused = policy->refused / sharing;
            JudgedList& judged = shared[{index(side), name->id}];
            if (judged.empty() && !policy->entries.empty()) {
                auto entries = std::make_shared<std::vector<Judged>>();
                entries->reserve(policy->entries.size());
                for (const auto& [entry, answer] : policy->entries) {
                    entries->push_back(
                        {calls.string(entry), answer.refused, answer.times / sharing});
                }
                judged = JudgedList(std::move(entries));
            }
            s.judged = judged;
        }
    }
    return facts;
}

// How many of the accelerators have the name `id`: they share its answers.
std::size_t sharing(const Answers& answers, StringId id) {
    std::size_t n = 0;
    for (const Accelerator& a : kAccelerators) {
        const Answers::Name* name = answers.name(a.value);
        n += name != nullptr && name->id == id ? 1U : 0U;
    }
    return n;
}

Explanation availability(const Accelerator& a, const AcceleratorFacts& f, const Answers& answers) {
    Explanation e{Property::Available, availableKey(a), true, Reason::DecodersFiled, {}};
    if (f.side(Side::Decoder).filed.value_or(0) > 0) {
        e.reason = Reason::DecodersFiled;
    } else if (f.side(Side::Encoder).filed.value_or(0) > 0) {
        e.reason = Reason::EncodersFiled;
    } else {
        e.value = false;
        e.reason = answers.nullFactory ? Reason::NullFactory : Reason::NothingFiled;
    }
    return e;
}

Explanation enabling(const Accelerator& a, const AcceleratorFacts& f, bool available,
                     const Answers& answers) {
    Explanation e{Property::Enabled, enabledKey(a), false, Reason::NotListed, {}};
    const bool listed = f.listedOn.has_value();
    if (answers.nullFactory) {
        e.reason = Reason::NullFactory;
    } else if (!available) {
        e.reason = listed ? Reason::NothingFiled : Reason::NothingFiledNorListed;
    } else if (listed) {
        const AcceleratorFacts::Totals entries = f.totals();
        e.value = entries.refused < entries.filed;
        e.reason = entries.refused == 0 ? Reason::AllPermitted
                   : e.value            ? Reason::PartlyEnabled
                                        : Reason::EveryEntryRefused;
    }
    return e;
}

// Where a run stopped, as far as the journal shows it.
struct Stop {
    std::optional<ThrownCall> thrown;
    bool availableWritten = true; // by the journal: the _AVAILABLE keys
    bool enabledWritten = true;   // the _ENABLED keys
};

// The one reading of the journal's order: the call the host threw from, and
// which keys that left unwritten. The filler writes the _AVAILABLE keys once
// the last accelerator's listing test has answered, the _ENABLED keys at the
// end of the run. Each test of an accelerator asks for its name once, after
// its list: the listing is done once the last accelerator's name has been
// answered as many times as its availability and listing tests ask for it
// (one side each, or both when the decoder side files nothing under the
// name, or does not list it).
Stop stopOf(const Answers& answers, const AcceleratorExplanation& last, bool interrupted) {
    Stop stop;
    stop.thrown = answers.thrown;
    if (!stop.thrown && !interrupted) {
        return stop;
    }
    const Answers::Name* name = answers.name(last.accelerator.value);
    const std::size_t asked = (last.available.reason == Reason::DecodersFiled ? 1U : 2U) +
                              (last.facts.listedOn == Side::Decoder ? 1U : 2U);
    stop.availableWritten = name != nullptr && name->answered >= asked;
    stop.enabledWritten = false;
    return stop;
}

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

} // namespace

const char* sideName(Side side) { return side == Side::Decoder ? "decoder" : "encoder"; }

std::string thrownText(const ThrownCall& thrown) {
    return "the host threw at call " + std::to_string(thrown.position) + " (" +
           simhost::opName(thrown.op) + ")";
}

Explanations explain(const simhost::Journal& calls, const Params& before, const Params& after,
                     bool interrupted, Detail detail) {
    const Answers answers(calls, detail);
    Explanations run;
    run.detail = detail;
    run.nullFactory = answers.nullFactory;
    run.nullPolicy = answers.nullPolicy;
    run.factoryAnswered = answers.factoryAnswered;
    run.policyAnswered = answers.policyAnswered;
    run.implNames = implNamesOf(calls, answers, detail);
    SharedJudged shared;
    for (std::size_t i = 0; i < kAccelerators.size(); ++i) {
        const Accelerator& a = kAccelerators[i];
        const Answers::Name* name = answers.name(a.value);
        AcceleratorExplanation& x = run.accelerators[i];
        x.accelerator = a;
        x.facts =
            factsOf(calls, answers, a, name != nullptr ? sharing(answers, name->id) : 1, shared);
        x.available = availability(a, x.facts, answers);
        x.enabled = enabling(a, x.facts, x.available.value, answers);
    }

    const Stop stop = stopOf(answers, run.accelerators.back(), interrupted);
    run.thrown = stop.thrown;
    // After a stop that the journal does not show, a key that the map holds
    // with a value other than the one it held before was written all the same.
    const auto unwritten = [&](const std::string& key, bool byJournal) {
        if (!byJournal || run.thrown) {
            return byJournal;
        }
        const auto now = after.find(key);
        const auto then = before.find(key);
        return now == after.end() || (then != before.end() && then->second == now->second);
    };
    for (AcceleratorExplanation& x : run.accelerators) {
        for (Explanation* e : {&x.available, &x.enabled}) {
            const bool written =
                e->property == Property::Available ? stop.availableWritten : stop.enabledWritten;
            if (unwritten(e->key, !written)) {
                e->value = false;
                e->reason = run.thrown ? Reason::HostThrew : Reason::Interrupted;
                run.notWritten.push_back(e->key);
            } else if (const auto found = after.find(e->key);
                       found != after.end() && found->second != yesNo(e->value)) {
                e->mapHolds = found->second;
            }
        }
    }
    std::sort(run.notWritten.begin(), run.notWritten.end());
    return run;
}

} // namespace accelprops
