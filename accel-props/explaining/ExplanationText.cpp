// The words of each kind of reason, filled in with the answers it rests on.
#include "explaining/ExplanationText.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/DisplayText.h"
#include "explaining/Explain.h"

namespace accelprops {
namespace {

constexpr const char* kNoFactory = "the host gave no codec factory (GetCodecFactory returned null)";

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "its one entry is", "both entries are", "all 3 entries are"
std::string howMany(std::size_t total) {
    if (total == 1) {
        return "its one entry is";
    }
    return total == 2 ? "both entries are" : "all " + std::to_string(total) + " entries are";
}

std::string listShown(const ImplNames& list) {
    switch (list.state) {
    case ImplNames::State::NotAsked:
        return "not asked";
    case ImplNames::State::NoFactory:
        return "no factory";
    case ImplNames::State::Answered:
        break;
    }
    if (list.names.empty()) {
        return "none";
    }
    std::string out;
    for (const std::string_view name : list.names) {
        out += out.empty() ? "" : ", ";
        out += inQuotes(name);
    }
    return out;
}

// `"a", "b" by the decoder policy and "c" by the encoder policy`
std::string refusedText(const AcceleratorFacts& f) {
    std::string out;
    for (const Side side : kSides) {
        std::string entries;
        for (const Judged& j : f.side(side).judged) {
            for (std::size_t k = 0; j.refused && k < j.times; ++k) {
                entries += entries.empty() ? "" : ", ";
                entries += inQuotes(j.entry);
            }
        }
        if (!entries.empty()) {
            out += out.empty() ? "" : " and ";
            out += entries + " by the " + sideName(side) + " policy";
        }
    }
    return out;
}

// ` (the decoder policy is null: 1 entry not asked, counted as permitted)`, or empty.
std::string nullPolicyNote(const Explanations& run, const AcceleratorFacts& f) {
    std::vector<std::string> notes;
    for (const Side side : kSides) {
        const std::size_t filed = f.side(side).filed.value_or(0);
        if (run.nullPolicy[index(side)] && filed > 0) {
            notes.push_back(std::string("the ") + sideName(side) + " policy is null: " +
                            plural(filed, "entry", "entries") + " not asked, counted as permitted");
        }
    }
    if (notes.empty()) {
        return "";
    }
    return " (" + notes.front() + (notes.size() == 1 ? "" : "; " + notes.back()) + ")";
}

std::string reasonWords(const Explanations& run, const AcceleratorFacts& f, const Explanation& e) {
    const std::string name = inQuotes(f.implName.value_or(std::string_view()));
    const auto nothingFiled = [&] { return "no decoders or encoders filed under " + name; };
    const auto notListed = [&] {
        return name + " is not among the implementation names (decoder side: " +
               listShown(run.implNames[index(Side::Decoder)]) +
               "; encoder side: " + listShown(run.implNames[index(Side::Encoder)]) + ")";
    };
    const auto listed = [&] {
        return name + " is listed (" + sideName(f.listedOn.value_or(Side::Decoder)) + " side)";
    };
    const auto [total, refused] = f.totals();
    switch (e.reason) {
    case Reason::DecodersFiled:
        return plural(f.side(Side::Decoder).filed.value_or(0), "decoder", "decoders") +
               " filed under " + name + " (encoders not asked)";
    case Reason::EncodersFiled:
        return plural(f.side(Side::Encoder).filed.value_or(0), "encoder", "encoders") +
               " filed under " + name + " (no decoders)";
    case Reason::NothingFiled:
        return nothingFiled();
    case Reason::NullFactory:
        return std::string(kNoFactory) + (e.property == Property::Available
                                              ? ", so no decoders or encoders"
                                              : ", so nothing is available or listed");
    case Reason::NotListed:
        return notListed();
    case Reason::NothingFiledNorListed:
        return nothingFiled() + ", and " + notListed();
    case Reason::EveryEntryRefused:
        return listed() + " but " + howMany(total) + " refused: " + refusedText(f);
    case Reason::PartlyEnabled:
        return std::to_string(total - refused) + " of " + std::to_string(total) +
               " entries permitted (partly enabled); refused: " + refusedText(f) +
               nullPolicyNote(run, f);
    case Reason::AllPermitted:
        return listed() + " and " + howMany(total) + " permitted" + nullPolicyNote(run, f);
    case Reason::HostThrew:
        return "not written: " +
               (run.thrown ? thrownText(*run.thrown) : std::string("the host threw"));
    case Reason::Interrupted:
        return "not written: the run stopped at an internal error";
    }
    return "";
}

} // namespace

std::string reasonText(const Explanations& run, const AcceleratorExplanation& accelerator,
                       const Explanation& property) {
    std::string text = reasonWords(run, accelerator.facts, property);
    if (property.mapHolds) {
        text += " (yet the map holds " + inQuotes(*property.mapHolds) +
                ": the journal does not account for it)";
    }
    return text;
}

std::map<std::string, std::string> reasonTexts(const Explanations& run) {
    std::map<std::string, std::string> texts;
    for (const AcceleratorExplanation& a : run.accelerators) {
        texts[a.available.key] = reasonText(run, a, a.available);
        texts[a.enabled.key] = reasonText(run, a, a.enabled);
    }
    return texts;
}

} // namespace accelprops
