// The reasons' facts as JSON.
#include "render/json/FactsJson.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "explaining/ReasonCodes.h"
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

} // namespace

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
        const bool judging = run.entriesJudged(side);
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
    facts["listedOn"] = asked(f.listingAnswered, f.listedOnName());
    facts["nullFactory"] = asked(run.factoryAnswered, run.nullFactory);
    facts["nullPolicy"] = bySide(nullPolicy);
    facts["thrown"] = nullptr;
    if (const ThrownCall* call = run.thrownFor(property)) {
        facts["thrown"] = {{"call", call->position}, {"op", simhost::opName(call->op)}};
    }
    if (property.mapHolds) {
        facts["mapHolds"] = *property.mapHolds;
    }
    return facts;
}

namespace {

// The members of the facts that rest on the accelerator's answers alone,
// the same for both of its keys.
void writeAnswers(JsonLine& line, const Explanations& run, const AcceleratorFacts& f) {
    // The keys of the code as literals, written without escaping, and
    // with the brackets and separators around them at once (JSON Lines
    // within 10 % of the json summary's cost). `opening`: the member's
    // key, its brace and "decoder"'s key.
    const auto bySide = [&line](const auto& opening, const auto& write) {
        line.text(opening);
        write(Side::Decoder);
        line.text(",\"encoder\":");
        write(Side::Encoder);
        line.close();
    };
    line.key("implName");
    f.implName ? line.string(*f.implName) : line.null();
    bySide("\"filed\":{\"decoder\":", [&](Side side) {
        const std::optional<std::size_t>& filed = f.side(side).filed;
        filed ? line.number(*filed) : line.null();
    });
    bySide("\"refused\":{\"decoder\":", [&](Side side) {
        run.entriesJudged(side) ? line.number(f.side(side).refused) : line.null();
    });
    if (run.detail == Detail::Entries) {
        bySide("\"entries\":{\"decoder\":", [&](Side side) {
            if (!run.entriesJudged(side)) {
                line.null();
                return;
            }
            line.openArray();
            for (const Judged& j : f.side(side).judged) {
                line.text("{\"entry\":").string(j.entry);
                j.refused ? line.text(",\"refused\":true,\"times\":")
                          : line.text(",\"refused\":false,\"times\":");
                line.number(j.times).close();
            }
            line.closeArray();
        });
    }
    line.key("listedOn");
    f.listingAnswered ? line.plainString(f.listedOnName()) : line.null();
    line.key("nullFactory");
    run.factoryAnswered ? line.boolean(run.nullFactory) : line.null();
    bySide("\"nullPolicy\":{\"decoder\":", [&](Side side) {
        run.policyAnswered[index(side)] ? line.boolean(run.nullPolicy[index(side)]) : line.null();
    });
}

} // namespace

void writeFacts(JsonLine& line, const Explanations& run, const AcceleratorExplanation& accelerator,
                const Explanation& property, FactsCopy* copy) {
    const AcceleratorFacts& f = accelerator.facts;
    line.open();
    if (copy != nullptr && copy->of == &accelerator) {
        line.repeat(copy->from, copy->to);
    } else {
        if (copy != nullptr) {
            *copy = {&accelerator, line.size(), 0};
        }
        writeAnswers(line, run, f);
        if (copy != nullptr) {
            copy->to = line.size();
        }
    }
    if (const ThrownCall* call = run.thrownFor(property)) {
        line.text(",\"thrown\":{\"call\":").number(call->position);
        line.text(",\"op\":").plainString(simhost::opName(call->op)).close();
    } else {
        line.text(",\"thrown\":null");
    }
    if (property.mapHolds) {
        line.text(",\"mapHolds\":").string(*property.mapHolds);
    }
    line.close();
}

ordered_json reasonJson(const Explanations& run, const AcceleratorExplanation& accelerator,
                        const Explanation& property) {
    return {{"code", reasonCode(property.reason)},
            {"facts", factsJson(run, accelerator, property)}};
}

} // namespace accelprops
