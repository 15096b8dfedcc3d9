// The reasons' codes and facts as JSON.
#include "explaining/ReasonCodes.h"

#include <string>
#include <utility>

#include "simhost/Operations.h"

namespace accelprops {
namespace {

using nlohmann::ordered_json;

ordered_json optionalCount(const std::optional<std::size_t>& n) {
    return n ? ordered_json(*n) : ordered_json(nullptr);
}

ordered_json bySide(const std::array<ordered_json, 2>& values) {
    return {{sideName(Side::Decoder), values[index(Side::Decoder)]},
            {sideName(Side::Encoder), values[index(Side::Encoder)]}};
}

// `listedOn` when both sides' lists were answered and neither holds the name.
constexpr const char* kListedOnNeither = "neither";

} // namespace

std::string_view reasonCode(Reason reason) {
    switch (reason) {
    case Reason::DecodersFiled:
        return "decoders-filed";
    case Reason::EncodersFiled:
        return "encoders-filed";
    case Reason::NothingFiled:
        return "nothing-filed";
    case Reason::NullFactory:
        return "null-factory";
    case Reason::NotListed:
        return "not-listed";
    case Reason::NothingFiledNorListed:
        return "nothing-filed-nor-listed";
    case Reason::EveryEntryRefused:
        return "every-entry-refused";
    case Reason::PartlyEnabled:
        return "partly-enabled";
    case Reason::AllPermitted:
        return "all-permitted";
    case Reason::HostThrew:
        return "host-threw";
    case Reason::Interrupted:
        return "interrupted";
    }
    return "";
}

std::optional<Reason> reasonOfCode(std::string_view code) {
    for (const Reason reason : kReasons) {
        if (reasonCode(reason) == code) {
            return reason;
        }
    }
    return std::nullopt;
}

ordered_json factsJson(const Explanations& run, const AcceleratorExplanation& accelerator,
                       const Explanation& property) {
    const AcceleratorFacts& f = accelerator.facts;
    // An answer never asked is null, told apart from every answer given.
    const auto asked = [](bool answered, ordered_json answer) {
        return answered ? std::move(answer) : ordered_json(nullptr);
    };
    std::array<ordered_json, 2> filed;
    std::array<ordered_json, 2> refused;
    std::array<ordered_json, 2> entries;
    std::array<ordered_json, 2> nullPolicy;
    for (const Side side : kSides) {
        const SideFacts& s = f.side(side);
        // Only a policy handed out is asked about its entries.
        const bool judging = run.policyAnswered[index(side)] && !run.nullPolicy[index(side)];
        filed[index(side)] = optionalCount(s.filed);
        refused[index(side)] = asked(judging, s.refused);
        nullPolicy[index(side)] =
            asked(run.policyAnswered[index(side)], run.nullPolicy[index(side)]);
        ordered_json judged = ordered_json::array();
        for (const Judged& j : s.judged) {
            judged.push_back(
                {{"entry", std::string(j.entry)}, {"refused", j.refused}, {"times", j.times}});
        }
        entries[index(side)] = asked(judging, std::move(judged));
    }
    ordered_json facts = {
        {"implName", f.implName ? ordered_json(std::string(*f.implName)) : ordered_json(nullptr)},
        {"filed", bySide(filed)},
        {"refused", bySide(refused)},
    };
    if (run.detail == Detail::Entries) {
        facts["entries"] = bySide(entries);
    }
    facts["listedOn"] =
        asked(f.listingAnswered, f.listedOn ? sideName(*f.listedOn) : kListedOnNeither);
    facts["nullFactory"] = asked(run.factoryAnswered, run.nullFactory);
    facts["nullPolicy"] = bySide(nullPolicy);
    facts["thrown"] = nullptr;
    if (property.reason == Reason::HostThrew && run.thrown) {
        facts["thrown"] = {{"call", run.thrown->position}, {"op", simhost::opName(run.thrown->op)}};
    }
    if (property.mapHolds) {
        facts["mapHolds"] = *property.mapHolds;
    }
    return facts;
}

ordered_json reasonJson(const Explanations& run, const AcceleratorExplanation& accelerator,
                        const Explanation& property) {
    return {{"code", reasonCode(property.reason)},
            {"facts", factsJson(run, accelerator, property)}};
}

} // namespace accelprops
