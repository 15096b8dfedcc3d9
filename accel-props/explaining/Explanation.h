// Why each of the filler's properties has its value, as values: the answers
// of the host that a property rests on and the kind of reason they make.
// Explain.h reads them from a run's journal; ExplanationText.h renders them
// as the report's text and JSON.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Accelerators.h"
#include "simhost/Journal.h"

namespace accelprops {

// The two sides of the codec factory and of the policies.
enum class Side : std::uint8_t { Decoder, Encoder };
inline constexpr std::array<Side, 2> kSides = {Side::Decoder, Side::Encoder};
inline constexpr std::size_t index(Side side) { return static_cast<std::size_t>(side); }
// "decoder", "encoder"
const char* sideName(Side side);

// The call the host threw from: its record, with its fault position
// ("failure": {"call": n} counts them) and operation.
using ThrownCall = simhost::Journal::Record;

// Every string below is a view of the journal's pool: valid while the
// journal that the explanations were read from lives.

// One side's list of implementation names (GetDecoderImplNames(0) or
// GetEncoderImplNames(0)) as the host answered it.
struct ImplNames {
    enum class State : std::uint8_t {
        NotAsked,  // the host was not asked for it
        NoFactory, // the factory was null: no list to ask
        Answered,
    };
    State state = State::NotAsked;
    std::vector<std::string_view> names; // Answered: the list in the host's order
};

// One entry filed under the accelerator's name that a policy was asked about
// (IsImplDisabled(entry, name)), with how many times the list holds it.
struct Judged {
    std::string_view entry;
    bool refused = false;
    std::size_t times = 1;
};

// The distinct entries a side's policy was asked about under one name, in
// the order first asked: one list however many accelerators have the name
// (the 2 GB bound of a 50 MB profile whose name the four share).
class JudgedList {
public:
    JudgedList() = default;
    explicit JudgedList(std::shared_ptr<const std::vector<Judged>> entries)
        : entries_(std::move(entries)) {}

    std::size_t size() const { return entries_ ? entries_->size() : 0; }
    bool empty() const { return size() == 0; }
    const Judged& operator[](std::size_t i) const { return (*entries_)[i]; }
    const Judged* begin() const { return entries_ ? entries_->data() : nullptr; }
    const Judged* end() const { return begin() + size(); }

private:
    std::shared_ptr<const std::vector<Judged>> entries_;
};

// One side of the codec factory and its policy, for the accelerator's name.
struct SideFacts {
    // GetDecodersForImpl / GetEncodersForImpl(name): the entries filed
    // under the name; nullopt when the host was not asked.
    std::optional<std::size_t> filed;
    // How many of the entries filed under the name the side's policy refused.
    std::size_t refused = 0;
    // The distinct entries that the side's policy was asked about, in the
    // order first asked; only with Detail::Entries.
    JudgedList judged;
};

// What the host answered about one accelerator.
struct AcceleratorFacts {
    // AcceleratorTypeToImplName(value); nullopt when the host was not asked.
    std::optional<std::string_view> implName;
    std::array<SideFacts, 2> sides; // by index(Side)
    // The side whose list of implementation names (Explanations::implNames)
    // holds the name, the decoder side first, as the filler looks; nullopt
    // when neither does.
    std::optional<Side> listedOn;
    // Whether the lists that decide `listedOn` were answered: the decoder
    // side's, and the encoder side's unless the decoder side holds the name.
    bool listingAnswered = false;

    const SideFacts& side(Side s) const { return sides[index(s)]; }

    // The side that lists the name as the facts name it: "decoder",
    // "encoder", or "neither" when both lists were answered without it.
    const char* listedOnName() const { return listedOn ? sideName(*listedOn) : "neither"; }

    // The entries filed under the name on both sides, and how many of them
    // the policies refused: what the _ENABLED rule weighs.
    struct Totals {
        std::size_t filed = 0;
        std::size_t refused = 0;
    };
    Totals totals() const {
        Totals t;
        for (const SideFacts& s : sides) {
            t.filed += s.filed.value_or(0);
            t.refused += s.refused;
        }
        return t;
    }
};

// The kind of reason a property's value rests on.
enum class Reason : std::uint8_t {
    DecodersFiled,         // _AVAILABLE YES: decoders filed under the name
    EncodersFiled,         // _AVAILABLE YES: no decoders, encoders filed
    NothingFiled,          // NO: neither side files anything under the name
    NullFactory,           // NO: the codec factory was handed out null
    NotListed,             // _ENABLED NO: available, the name is on neither side's list
    NothingFiledNorListed, // _ENABLED NO: neither available nor listed
    EveryEntryRefused,     // _ENABLED NO: the policies refuse every entry
    PartlyEnabled,         // _ENABLED YES: some entries refused, some permitted
    AllPermitted,          // _ENABLED YES: every entry permitted (or not asked: null policy)
    HostThrew,             // not written: the host threw first
    Interrupted,           // not written: the run stopped at an internal error
};

// Whether a property with this reason was written by the filler: not when
// the run stopped before it.
constexpr bool writtenFor(Reason reason) {
    return reason != Reason::HostThrew && reason != Reason::Interrupted;
}

// Which of an accelerator's two properties.
enum class Property : std::uint8_t { Available, Enabled };

// One property: the value the answers give and the reason they give it.
struct Explanation {
    Property property = Property::Available;
    std::string key;    // e.g. "NVENC_ENABLED"
    bool value = false; // what the answers give: YES or NO
    Reason reason = Reason::NothingFiled;
    // The map holds a value other than `value` after the run, one that
    // the answers do not account for.
    std::optional<std::string> mapHolds;

    bool written() const { return writtenFor(reason); }
};

// One accelerator: its two properties and the answers they rest on.
struct AcceleratorExplanation {
    Accelerator accelerator;
    AcceleratorFacts facts;
    Explanation available;
    Explanation enabled;
};

// How much was read. Values: each property's value and the kind of its
// reason. Entries: also the entries that each policy was asked about
// (SideFacts::judged) and the lists of names, which only the reasons' text
// and a page of them show.
enum class Detail : std::uint8_t { Values, Entries };

// The whole run.
struct Explanations {
    Detail detail = Detail::Values;
    std::array<AcceleratorExplanation, kAccelerators.size()> accelerators;
    std::optional<ThrownCall> thrown; // what a HostThrew reason names
    // Whether CoreManager handed out the codec factory, a policy (by
    // index(Side)), as null. A null policy's entries are counted as
    // permitted without being asked: its sides have nothing judged.
    bool nullFactory = false;
    std::array<bool, 2> nullPolicy{};
    // Whether CoreManager answered for the factory, a policy, at all: a run
    // that stopped first did not ask, and the two above say nothing.
    bool factoryAnswered = false;
    std::array<bool, 2> policyAnswered{};
    // Each side's list of implementation names, the same for every
    // accelerator; the names only with Detail::Entries.
    std::array<ImplNames, 2> implNames; // by index(Side)
    // The filler's keys that the run did not write, in the map's order: all
    // of them when the host threw before the _AVAILABLE keys, the _ENABLED
    // keys when it threw later. A key the map held before may still stand in it.
    std::vector<std::string> notWritten;

    // Whether a side's policy was asked about its entries: only a policy
    // handed out is.
    bool entriesJudged(Side side) const {
        return policyAnswered[index(side)] && !nullPolicy[index(side)];
    }

    // The call the host threw from, when `property`'s reason names it.
    const ThrownCall* thrownFor(const Explanation& property) const {
        return property.reason == Reason::HostThrew && thrown ? &*thrown : nullptr;
    }

    // Whether CoreManager handed `object` out as a null handle.
    bool handedOutNull(simhost::Object object) const {
        switch (object) {
        case simhost::Object::Factory:
            return nullFactory;
        case simhost::Object::EncoderPolicy:
            return nullPolicy[index(Side::Encoder)];
        case simhost::Object::DecoderPolicy:
            return nullPolicy[index(Side::Decoder)];
        }
        return false;
    }
};

// One of the filler's keys with the accelerator it belongs to.
struct KeyExplanation {
    const AcceleratorExplanation* accelerator = nullptr;
    const Explanation* property = nullptr;
};

// The eight properties of `run` in the map's order (keysInMapOrder()): the
// order in which every format lists them.
inline std::array<KeyExplanation, kKeys> inMapOrder(const Explanations& run) {
    std::array<KeyExplanation, kKeys> keys;
    std::size_t i = 0;
    for (const AcceleratorExplanation& a : run.accelerators) {
        keys[i++] = {&a, &a.available};
        keys[i++] = {&a, &a.enabled};
    }
    std::sort(keys.begin(), keys.end(), [](const KeyExplanation& x, const KeyExplanation& y) {
        return x.property->key < y.property->key;
    });
    return keys;
}

} // namespace accelprops
