// Reads the journal of one run as the filler's sequence of queries and says
// in words what each answer rested on.
#include "Explain.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "Accelerators.h"

namespace accelprops {
namespace {

using simhost::AnswerKind;
using simhost::Journal;
using simhost::Op;

enum Side : std::size_t { Decoder = 0, Encoder = 1 };
constexpr std::array<const char*, 2> kSideName = {"decoder", "encoder"};

// One side of a two-sided test, as the host answered it.
struct SideAnswer {
    bool asked = false;
    bool complete = false; // the host did not throw during the test
    bool nullFactory = false;
    std::size_t entries = 0;              // codec-list test
    std::optional<Journal::Record> names; // name-list test: the list answer
};

// One IsImplDisabled question of the policy query.
struct Judgement {
    Side side;
    Journal::StringId entry; // the journal's first argument
    bool refused;
};

// What the journal says about one accelerator.
struct Facts {
    std::string_view implName; // in the journal's pool
    bool named = false;
    std::array<SideAnswer, 2> available;
    std::array<SideAnswer, 2> listed;
    // The policy query.
    bool judged = false;
    bool judgedNullFactory = false;
    std::array<std::size_t, 2> entries{};
    std::vector<Judgement> judgements;
};

// The journal read as the filler's run.
struct RunFacts {
    std::array<Facts, 4> accelerators;
    std::array<bool, 2> nullPolicy{}; // by side
    bool nullFactory = false;         // any fetch of the factory gave null
    std::optional<Journal::Record> thrown;
};

std::optional<std::size_t> orderOf(std::int32_t value) {
    for (std::size_t i = 0; i < kAccelerators.size(); ++i) {
        if (kAccelerators[i].value == value) {
            return i;
        }
    }
    return std::nullopt;
}

// The calls from one CoreManager::Instance() to the next: the policy
// questions apart, and of the names only the first and a thrown one.
struct Group {
    std::vector<Journal::Record> calls;
    std::vector<Judgement> judgements;
    bool named = false;

    void clear() {
        calls.clear();
        judgements.clear();
        named = false;
    }
};

// The one pass over the journal: its groups of calls as the filler's queries.
class Reader {
public:
    explicit Reader(const Journal& calls) : journal_(calls) {
        Group group;
        for (const Journal::Record& call : calls) {
            if (call.kind == AnswerKind::Threw && !facts_.thrown) {
                facts_.thrown = call;
            }
            if (call.op == Op::CoreManagerInstance) {
                take(group);
                group.clear();
            }
            if (call.op == Op::IsImplDisabled && call.kind == AnswerKind::Bool &&
                call.argCount > 0) {
                group.judgements.push_back(
                    {call.object == simhost::Object::EncoderPolicy ? Encoder : Decoder,
                     call.args[0], call.value});
                continue;
            }
            if (call.op == Op::AcceleratorTypeToImplName && call.kind != AnswerKind::Threw) {
                if (group.named) {
                    continue;
                }
                group.named = true;
            }
            group.calls.push_back(call);
        }
        take(group);
    }

    RunFacts facts() && { return std::move(facts_); }

private:
    enum class Phase { Available, Listed, Enabled };

    void take(const Group& group) {
        std::optional<std::size_t> order;
        bool nullFactory = false;
        std::optional<Side> entriesSide;
        std::optional<Side> namesSide;
        for (const Journal::Record& call : group.calls) {
            switch (call.op) {
            case Op::GetEncoderPolicy:
            case Op::GetDecoderPolicy:
                phase_ = Phase::Enabled;
                if (call.kind == AnswerKind::Handle) {
                    facts_.nullPolicy[call.op == Op::GetEncoderPolicy ? Encoder : Decoder] =
                        !call.value;
                }
                break;
            case Op::GetCodecFactory:
                nullFactory = call.kind == AnswerKind::Handle && !call.value;
                facts_.nullFactory = facts_.nullFactory || nullFactory;
                break;
            case Op::AcceleratorTypeToImplName:
                if (!order && call.argCount > 0) {
                    order = orderOf(journal_.numberArg(call, 0));
                    if (order && call.kind == AnswerKind::Name &&
                        !facts_.accelerators[*order].named) {
                        facts_.accelerators[*order].implName = journal_.name(call);
                        facts_.accelerators[*order].named = true;
                    }
                }
                break;
            case Op::GetDecodersForImpl:
            case Op::GetEncodersForImpl:
                entriesSide = call.op == Op::GetDecodersForImpl ? Decoder : Encoder;
                break;
            case Op::GetDecoderImplNames:
            case Op::GetEncoderImplNames:
                namesSide = call.op == Op::GetDecoderImplNames ? Decoder : Encoder;
                break;
            default:
                break;
            }
        }
        if (!order) {
            return;
        }
        Facts& facts = facts_.accelerators[*order];
        if (phase_ == Phase::Enabled) {
            takeJudgement(group, nullFactory, facts);
            return;
        }
        // A null factory leaves no list call to tell the two tests apart; the
        // listing test starts over from the first accelerator.
        if (namesSide ||
            (phase_ == Phase::Available && !entriesSide && lastOrder_ && *order < *lastOrder_)) {
            if (phase_ == Phase::Available) {
                phase_ = Phase::Listed;
            }
        }
        lastOrder_ = order;
        auto& sides = phase_ == Phase::Listed ? facts.listed : facts.available;
        const std::optional<Side> named = phase_ == Phase::Listed ? namesSide : entriesSide;
        const Side side = named ? *named : (sides[Decoder].asked ? Encoder : Decoder);
        SideAnswer& answer = sides[side];
        answer.asked = true;
        answer.complete = true;
        answer.nullFactory = nullFactory;
        for (const Journal::Record& call : group.calls) {
            if (call.kind == AnswerKind::Threw) {
                answer.complete = false;
            }
            if (call.kind == AnswerKind::Entries) {
                answer.entries = static_cast<std::size_t>(call.answer);
            } else if (call.kind == AnswerKind::NameList) {
                answer.names = call;
            }
        }
    }

    static void takeJudgement(const Group& group, bool nullFactory, Facts& facts) {
        facts.judged = true;
        facts.judgedNullFactory = nullFactory;
        for (const Journal::Record& call : group.calls) {
            if (call.op == Op::GetDecodersForImpl || call.op == Op::GetEncodersForImpl) {
                if (call.kind == AnswerKind::Entries) {
                    facts.entries[call.op == Op::GetDecodersForImpl ? Decoder : Encoder] =
                        static_cast<std::size_t>(call.answer);
                }
            }
        }
        facts.judgements.insert(facts.judgements.end(), group.judgements.begin(),
                                group.judgements.end());
    }

    const Journal& journal_;
    RunFacts facts_;
    Phase phase_ = Phase::Available;
    std::optional<std::size_t> lastOrder_;
};

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool allNullFactory(const std::array<SideAnswer, 2>& sides) {
    return std::all_of(sides.begin(), sides.end(),
                       [](const SideAnswer& s) { return !s.asked || s.nullFactory; }) &&
           (sides[Decoder].asked || sides[Encoder].asked);
}

constexpr const char* kNoFactory = "the host gave no codec factory (GetCodecFactory returned null)";

// Names as the explanations show them: quoted, as the table quotes map
// values, so that a trailing space or a comma inside a name shows.
std::string shownName(std::string_view name) { return simhost::quoted(name); }

// The availability answer and its reason.
std::pair<bool, std::string> availability(const Facts& f) {
    const std::string name = shownName(f.implName);
    const SideAnswer& decoders = f.available[Decoder];
    const SideAnswer& encoders = f.available[Encoder];
    if (decoders.entries > 0) {
        return {true, plural(decoders.entries, "decoder", "decoders") + " filed under " + name +
                          " (encoders not asked)"};
    }
    if (encoders.entries > 0) {
        return {true, plural(encoders.entries, "encoder", "encoders") + " filed under " + name +
                          " (no decoders)"};
    }
    if (allNullFactory(f.available)) {
        return {false, std::string(kNoFactory) + ", so no decoders or encoders"};
    }
    return {false, "no decoders or encoders filed under " + name};
}

class Wording {
public:
    explicit Wording(const Journal& journal) : journal_(journal) {}

    bool holds(const SideAnswer& side, std::string_view name) const {
        if (!side.names) {
            return false;
        }
        for (std::size_t k = 0; k < side.names->listSize; ++k) {
            if (journal_.listItem(*side.names, k) == name) {
                return true;
            }
        }
        return false;
    }

    std::string listShown(const SideAnswer& side) const {
        if (!side.asked) {
            return "not asked";
        }
        if (side.nullFactory) {
            return "no factory";
        }
        if (!side.names || side.names->listSize == 0) {
            return "none";
        }
        std::string out;
        for (std::size_t k = 0; k < side.names->listSize; ++k) {
            out += k == 0 ? "" : ", ";
            out += shownName(journal_.listItem(*side.names, k));
        }
        return out;
    }

    // "\"a\", \"b\" by the decoder policy and \"c\" by the encoder policy"
    std::string refusedText(const std::vector<Judgement>& judgements) const {
        std::string out;
        for (const Side side : {Decoder, Encoder}) {
            std::string entries;
            for (const Judgement& j : judgements) {
                if (j.side == side && j.refused) {
                    entries += entries.empty() ? "" : ", ";
                    entries += shownName(journal_.string(j.entry));
                }
            }
            if (!entries.empty()) {
                out += out.empty() ? "" : " and ";
                out += entries + " by the " + kSideName[side] + " policy";
            }
        }
        return out;
    }

private:
    const Journal& journal_;
};

// The listing answer, the side that lists the name, and the reason if not.
struct Listing {
    bool listed;
    const char* side;
    std::string reason;
};

Listing listing(const Facts& f, const Wording& words) {
    const std::string name = shownName(f.implName);
    if (words.holds(f.listed[Decoder], f.implName)) {
        return {true, "decoder side", ""};
    }
    if (words.holds(f.listed[Encoder], f.implName)) {
        return {true, "encoder side", ""};
    }
    if (allNullFactory(f.listed)) {
        return {false, "", std::string(kNoFactory) + ", so no implementation names"};
    }
    return {false, "",
            name + " is not among the implementation names (decoder side: " +
                words.listShown(f.listed[Decoder]) +
                "; encoder side: " + words.listShown(f.listed[Encoder]) + ")"};
}

// "its one entry is", "both entries are", "all 3 entries are"
std::string howMany(std::size_t total) {
    if (total == 1) {
        return "its one entry is";
    }
    return total == 2 ? "both entries are" : "all " + std::to_string(total) + " entries are";
}

// The enable state and its reason, for an accelerator available and listed.
std::pair<bool, std::string> enabling(const Facts& f, const RunFacts& run, const Listing& list,
                                      const Wording& words) {
    const std::string head = shownName(f.implName) + " is listed (" + list.side + ")";
    if (f.judgedNullFactory) {
        return {false, head + " but " + kNoFactory + " to the policy query"};
    }
    const std::size_t total = f.entries[Decoder] + f.entries[Encoder];
    if (total == 0) {
        return {false, head + " but the policy query found no entries to judge"};
    }
    std::size_t refused = 0;
    for (const Judgement& j : f.judgements) {
        refused += j.refused ? 1 : 0;
    }
    const std::size_t enabled = total - refused;
    // Entries of a side whose policy is null are not asked: they count as permitted.
    std::string nullNote;
    std::vector<std::string> nullSides;
    for (const Side side : {Decoder, Encoder}) {
        if (run.nullPolicy[side] && f.entries[side] > 0) {
            nullSides.push_back(std::string("the ") + kSideName[side] +
                                " policy is null: " + plural(f.entries[side], "entry", "entries") +
                                " not asked, counted as permitted");
        }
    }
    if (!nullSides.empty()) {
        nullNote =
            " (" + nullSides.front() + (nullSides.size() == 1 ? "" : "; " + nullSides.back()) + ")";
    }
    if (enabled == total) {
        return {true, head + " and " + howMany(total) + " permitted" + nullNote};
    }
    if (enabled == 0) {
        return {false,
                head + " but " + howMany(total) + " refused: " + words.refusedText(f.judgements)};
    }
    return {true, std::to_string(enabled) + " of " + std::to_string(total) +
                      " entries permitted (partly enabled); refused: " +
                      words.refusedText(f.judgements) + nullNote};
}

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

// Notes a value that the reading does not give.
std::string checked(std::string reason, bool derived, const std::string& key, const Params& after) {
    const auto found = after.find(key);
    if (found != after.end() && found->second != yesNo(derived)) {
        reason += " (yet the map holds " + simhost::quoted(found->second) +
                  ": the journal does not account for it)";
    }
    return reason;
}

// The _AVAILABLE keys are written once the last listing test has answered;
// the _ENABLED keys only by a run that was not stopped.
bool availablePropertiesWritten(const RunFacts& run, bool stopped, const Wording& words) {
    const Facts& last = run.accelerators.back();
    const bool listingDone =
        (last.listed[Decoder].complete && words.holds(last.listed[Decoder], last.implName)) ||
        last.listed[Encoder].complete;
    return !stopped || listingDone;
}

} // namespace

std::string describe(const simhost::Journal::Record& thrown) {
    return "the host threw at call " + std::to_string(thrown.position) + " (" +
           simhost::opName(thrown.op) + ")";
}

RunReading readRun(const simhost::Journal& calls, const Params& before, const Params& after,
                   bool interrupted) {
    const RunFacts run = Reader(calls).facts();
    const Wording words(calls);
    RunReading reading;
    reading.thrown = run.thrown;
    reading.nullHandle = {run.nullFactory, run.nullPolicy[Encoder], run.nullPolicy[Decoder]};
    const bool stopped = run.thrown || interrupted;
    std::string notWritten;
    if (run.thrown) {
        notWritten = "not written: " + describe(*run.thrown);
    } else if (interrupted) {
        notWritten = "not written: the run stopped at an internal error";
    }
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
    const bool availableWritten = availablePropertiesWritten(run, stopped, words);
    for (std::size_t i = 0; i < kAccelerators.size(); ++i) {
        const Accelerator& a = kAccelerators[i];
        const Facts& f = run.accelerators[i];
        const std::string available = availableKey(a);
        const std::string enabled = enabledKey(a);
        const auto [isAvailable, availableReason] = availability(f);
        const bool availableMissing = unwritten(available, !availableWritten);
        reading.reasons[available] =
            availableMissing ? notWritten : checked(availableReason, isAvailable, available, after);
        if (availableMissing) {
            reading.notWritten.push_back(available);
        }
        if (unwritten(enabled, stopped)) {
            reading.reasons[enabled] = notWritten;
            reading.notWritten.push_back(enabled);
            continue;
        }
        const Listing list = listing(f, words);
        std::string reason;
        bool isEnabled = false;
        if (allNullFactory(f.available) && allNullFactory(f.listed)) {
            reason = std::string(kNoFactory) + ", so nothing is available or listed";
        } else if (!isAvailable && !list.listed) {
            reason = availableReason + ", and " + list.reason;
        } else if (!isAvailable) {
            reason = availableReason;
        } else if (!list.listed) {
            reason = list.reason;
        } else {
            const auto [state, why] = enabling(f, run, list, words);
            isEnabled = state;
            reason = why;
        }
        reading.reasons[enabled] = checked(reason, isEnabled, enabled, after);
    }
    std::sort(reading.notWritten.begin(), reading.notWritten.end());
    return reading;
}

} // namespace accelprops
