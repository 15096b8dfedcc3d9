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

using simhost::Call;
using simhost::Op;
using simhost::Result;

enum Side : std::size_t { Decoder = 0, Encoder = 1 };
constexpr std::array<const char*, 2> kSideName = {"decoder", "encoder"};

// One side of a two-sided test, as the host answered it.
struct SideAnswer {
    bool asked = false;
    bool complete = false; // the host did not throw during the test
    bool nullFactory = false;
    std::size_t entries = 0;        // codec-list test
    std::vector<std::string> names; // name-list test
};

// One IsImplDisabled question of the policy query.
struct Judgement {
    Side side;
    const std::string* entry; // the journal's argument, quoted
    bool refused;
};

// What the journal says about one accelerator.
struct Facts {
    std::string implName;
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
    std::optional<ThrownCall> thrown;
};

std::optional<std::size_t> orderOf(std::int32_t value) {
    for (std::size_t i = 0; i < kAccelerators.size(); ++i) {
        if (kAccelerators[i].value == value) {
            return i;
        }
    }
    return std::nullopt;
}

// An argument as the journal writes it, without its quotes when nothing in it
// is escaped.
std::string bare(const std::string& quoted) {
    if (quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"' &&
        quoted.find('\\') == std::string::npos && quoted.size() > 2) {
        return quoted.substr(1, quoted.size() - 2);
    }
    return quoted;
}

// The calls from one CoreManager::Instance() to the next.
struct Group {
    std::vector<const Call*> calls;
};

class Reader {
public:
    explicit Reader(const simhost::Journal& calls) {
        facts_.thrown = thrownCall(calls);
        Group group;
        for (const Call& call : calls) {
            if (call.op == Op::CoreManagerInstance) {
                take(group);
                group = Group();
            }
            group.calls.push_back(&call);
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
        for (const Call* call : group.calls) {
            switch (call->op) {
            case Op::GetEncoderPolicy:
            case Op::GetDecoderPolicy:
                phase_ = Phase::Enabled;
                if (call->result.kind == Result::Kind::Handle) {
                    facts_.nullPolicy[call->op == Op::GetEncoderPolicy ? Encoder : Decoder] =
                        !call->result.value;
                }
                break;
            case Op::GetCodecFactory:
                nullFactory = call->result.kind == Result::Kind::Handle && !call->result.value;
                break;
            case Op::AcceleratorTypeToImplName:
                if (!order && !call->args.empty()) {
                    order = orderOf(static_cast<std::int32_t>(std::stol(call->args.front())));
                    if (order && call->result.kind == Result::Kind::Name &&
                        !facts_.accelerators[*order].named) {
                        facts_.accelerators[*order].implName = call->result.names.front();
                        facts_.accelerators[*order].named = true;
                    }
                }
                break;
            case Op::GetDecodersForImpl:
            case Op::GetEncodersForImpl:
                entriesSide = call->op == Op::GetDecodersForImpl ? Decoder : Encoder;
                break;
            case Op::GetDecoderImplNames:
            case Op::GetEncoderImplNames:
                namesSide = call->op == Op::GetDecoderImplNames ? Decoder : Encoder;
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
        for (const Call* call : group.calls) {
            if (call->result.kind == Result::Kind::Threw) {
                answer.complete = false;
            }
            if (call->result.kind == Result::Kind::Entries) {
                answer.entries = call->result.count;
            } else if (call->result.kind == Result::Kind::NameList) {
                answer.names = call->result.names;
            }
        }
    }

    static void takeJudgement(const Group& group, bool nullFactory, Facts& facts) {
        facts.judged = true;
        facts.judgedNullFactory = nullFactory;
        for (const Call* call : group.calls) {
            if (call->op == Op::GetDecodersForImpl || call->op == Op::GetEncodersForImpl) {
                if (call->result.kind == Result::Kind::Entries) {
                    facts.entries[call->op == Op::GetDecodersForImpl ? Decoder : Encoder] =
                        call->result.count;
                }
            } else if (call->op == Op::IsImplDisabled && !call->args.empty()) {
                if (call->result.kind == Result::Kind::Bool) {
                    facts.judgements.push_back({call->target == "EncoderPolicy" ? Encoder : Decoder,
                                                &call->args.front(), call->result.value});
                }
            }
        }
    }

    RunFacts facts_;
    Phase phase_ = Phase::Available;
    std::optional<std::size_t> lastOrder_;
};

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string joined(const std::vector<std::string>& items, const char* none) {
    if (items.empty()) {
        return none;
    }
    std::string out;
    for (const std::string& item : items) {
        out += out.empty() ? "" : ", ";
        out += item;
    }
    return out;
}

bool allNullFactory(const std::array<SideAnswer, 2>& sides) {
    return std::all_of(sides.begin(), sides.end(),
                       [](const SideAnswer& s) { return !s.asked || s.nullFactory; }) &&
           (sides[Decoder].asked || sides[Encoder].asked);
}

constexpr const char* kNoFactory = "the host gave no codec factory (GetCodecFactory returned null)";

// The availability answer and its reason.
std::pair<bool, std::string> availability(const Facts& f) {
    const std::string name = simhost::quoted(f.implName);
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

bool holds(const SideAnswer& side, const std::string& name) {
    return std::find(side.names.begin(), side.names.end(), name) != side.names.end();
}

std::string listShown(const SideAnswer& side) {
    if (!side.asked) {
        return "not asked";
    }
    if (side.nullFactory) {
        return "no factory";
    }
    std::vector<std::string> names;
    for (const std::string& n : side.names) {
        names.push_back(bare(simhost::quoted(n)));
    }
    return joined(names, "none");
}

// The listing answer, the side that lists the name, and the reason if not.
struct Listing {
    bool listed;
    const char* side;
    std::string reason;
};

Listing listing(const Facts& f) {
    const std::string name = simhost::quoted(f.implName);
    if (holds(f.listed[Decoder], f.implName)) {
        return {true, "decoder side", ""};
    }
    if (holds(f.listed[Encoder], f.implName)) {
        return {true, "encoder side", ""};
    }
    if (allNullFactory(f.listed)) {
        return {false, "", std::string(kNoFactory) + ", so no implementation names"};
    }
    return {false, "",
            name + " is not among the implementation names (decoder side: " +
                listShown(f.listed[Decoder]) + "; encoder side: " + listShown(f.listed[Encoder]) +
                ")"};
}

// "a, b by the decoder policy and c by the encoder policy"
std::string refusedText(const std::vector<Judgement>& judgements) {
    std::string out;
    for (const Side side : {Decoder, Encoder}) {
        std::vector<std::string> entries;
        for (const Judgement& j : judgements) {
            if (j.side == side && j.refused) {
                entries.push_back(bare(*j.entry));
            }
        }
        if (!entries.empty()) {
            out += out.empty() ? "" : " and ";
            out += joined(entries, "") + " by the " + kSideName[side] + " policy";
        }
    }
    return out;
}

// "its one entry is", "both entries are", "all 3 entries are"
std::string howMany(std::size_t total) {
    if (total == 1) {
        return "its one entry is";
    }
    return total == 2 ? "both entries are" : "all " + std::to_string(total) + " entries are";
}

// The enable state and its reason, for an accelerator available and listed.
std::pair<bool, std::string> enabling(const Facts& f, const RunFacts& run, const Listing& list) {
    const std::string head = simhost::quoted(f.implName) + " is listed (" + list.side + ")";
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
        return {false, head + " but " + howMany(total) + " refused: " + refusedText(f.judgements)};
    }
    return {true, std::to_string(enabled) + " of " + std::to_string(total) +
                      " entries permitted (partly enabled); refused: " + refusedText(f.judgements) +
                      nullNote};
}

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

// Notes a value that the reading does not give.
std::string checked(std::string reason, bool derived, const std::string& key,
                    const std::map<std::string, std::string>& after) {
    const auto found = after.find(key);
    if (found != after.end() && found->second != yesNo(derived)) {
        reason += " (yet the map holds " + simhost::quoted(found->second) +
                  ": the journal does not account for it)";
    }
    return reason;
}

// The _AVAILABLE keys are written once the last listing test has answered;
// the _ENABLED keys only by a run the host did not throw from.
bool availablePropertiesWritten(const RunFacts& run) {
    const Facts& last = run.accelerators.back();
    const bool listingDone =
        (last.listed[Decoder].complete && holds(last.listed[Decoder], last.implName)) ||
        last.listed[Encoder].complete;
    return !run.thrown || listingDone;
}

} // namespace

std::vector<std::string> keysNotWritten(const simhost::Journal& calls) {
    const RunFacts run = Reader(calls).facts();
    const bool availableWritten = availablePropertiesWritten(run);
    std::vector<std::string> keys;
    for (const Accelerator& a : kAccelerators) {
        if (!availableWritten) {
            keys.push_back(availableKey(a));
        }
        if (run.thrown) {
            keys.push_back(enabledKey(a));
        }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::size_t> faultPositions(const simhost::Journal& calls) {
    std::vector<std::size_t> positions;
    positions.reserve(calls.size());
    std::size_t position = 0;
    for (const Call& call : calls) {
        positions.push_back(simhost::isNoThrow(call.op) ? 0 : ++position);
    }
    return positions;
}

std::optional<ThrownCall> thrownCall(const simhost::Journal& calls) {
    std::size_t position = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        position += simhost::isNoThrow(calls[i].op) ? 0U : 1U;
        if (calls[i].result.kind == Result::Kind::Threw) {
            return ThrownCall{i, position, calls[i].op};
        }
    }
    return std::nullopt;
}

std::string describe(const ThrownCall& thrown) {
    return "the host threw at call " + std::to_string(thrown.position) + " (" +
           simhost::opName(thrown.op) + ")";
}

std::map<std::string, std::string> explainRun(const simhost::Journal& calls,
                                              const std::map<std::string, std::string>& after) {
    const RunFacts run = Reader(calls).facts();
    std::map<std::string, std::string> reasons;
    std::string notWritten;
    if (run.thrown) {
        notWritten = "not written: " + describe(*run.thrown);
    }
    const bool availableWritten = availablePropertiesWritten(run);
    const bool enabledWritten = !run.thrown;
    for (std::size_t i = 0; i < kAccelerators.size(); ++i) {
        const Accelerator& a = kAccelerators[i];
        const Facts& f = run.accelerators[i];
        const std::string available = availableKey(a);
        const std::string enabled = enabledKey(a);
        const auto [isAvailable, availableReason] = availability(f);
        reasons[available] =
            availableWritten ? checked(availableReason, isAvailable, available, after) : notWritten;
        if (!enabledWritten) {
            reasons[enabled] = notWritten;
            continue;
        }
        const Listing list = listing(f);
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
            const auto [state, why] = enabling(f, run, list);
            isEnabled = state;
            reason = why;
        }
        reasons[enabled] = checked(reason, isEnabled, enabled, after);
    }
    return reasons;
}

} // namespace accelprops
