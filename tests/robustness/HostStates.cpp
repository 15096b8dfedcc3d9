// The host states that the robustness sweeps run on, each with the map it must give.
#include "HostStates.h"

#include <algorithm>
#include <utility>

namespace testsupport {
namespace {

// Builds the simulated media cores for the sweeps, each paired with the property map it must
// produce. Every state starts from namedCore, and all but the first are then filled through equip,
// which ties entries, name lists and refusals to one accelerator. The expected maps are spelled
// out through properties rather than derived from the core, so they stay an independent answer.
// The functions at the end describe the map before a call and after some or all of the properties
// are written.
enum class Listed { Nowhere, DecoderSide, EncoderSide, BothSides };

std::string key(const Accelerator& a, const char* suffix) { return std::string(a.prefix) + suffix; }

// Numbers from 1: ("nvenc", "_d", 3) gives nvenc_d1, nvenc_d2 and nvenc_d3. The side in the name
// keeps decoder and encoder entries distinct, which equip needs to file a refusal under the right
// side.
Names entries(const std::string& implName, const char* side, int count) {
    Names out;
    for (int i = 1; i <= count; ++i) {
        out.push_back(implName + side + std::to_string(i));
    }
    return out;
}

Names both(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

simhost::MediaCore namedCore() {
    simhost::MediaCore core;
    for (const Accelerator& a : kAccelerators) {
        core.implNames[static_cast<std::int32_t>(a.type)] = a.implName;
    }
    return core;
}

// Files the entries under the accelerator's name, lists the name, and has
// each side's policy refuse the `refused` entries of its side.
void equip(simhost::MediaCore& core, const Accelerator& a, const Names& decoders,
           const Names& encoders, Listed listed, const Names& refused = {}) {
    const std::string impl = a.implName;
    core.decoders[impl] = decoders;
    core.encoders[impl] = encoders;
    if (listed == Listed::DecoderSide || listed == Listed::BothSides) {
        core.decoderImplNames.push_back(impl);
    }
    if (listed == Listed::EncoderSide || listed == Listed::BothSides) {
        core.encoderImplNames.push_back(impl);
    }
    auto has = [](const Names& list, const std::string& entry) {
        return std::find(list.begin(), list.end(), entry) != list.end();
    };
    // A refusal is stored as the pair of entry and implementation name. An entry found in neither
    // list is dropped without notice, so a misspelt one would refuse nothing.
    for (const std::string& entry : refused) {
        if (has(decoders, entry)) {
            core.decoderDisabled.insert({entry, impl});
        }
        if (has(encoders, entry)) {
            core.encoderDisabled.insert({entry, impl});
        }
    }
}

// `yes` holds the accelerators (by prefix) whose property is "YES".
Params properties(const std::vector<std::string>& availableYes,
                  const std::vector<std::string>& enabledYes) {
    Params p;
    auto has = [](const std::vector<std::string>& set, const char* prefix) {
        for (const std::string& s : set) {
            // The left side is a std::string, so this compares the text and not the pointers.
            if (s == prefix) {
                return true;
            }
        }
        return false;
    };
    // Writes all eight keys, the "NO" ones too, so that a property missing from the filler's map
    // fails the comparison.
    for (const Accelerator& a : kAccelerators) {
        p[key(a, "_AVAILABLE")] = has(availableYes, a.prefix) ? "YES" : "NO";
        p[key(a, "_ENABLED")] = has(enabledYes, a.prefix) ? "YES" : "NO";
    }
    return p;
}

// Every accelerator's prefix.
std::vector<std::string> allPrefixes() {
    std::vector<std::string> prefixes;
    prefixes.reserve(kAccelerators.size());
    for (const Accelerator& a : kAccelerators) {
        prefixes.emplace_back(a.prefix);
    }
    return prefixes;
}

} // namespace

std::vector<HostState> hostStates() {
    std::vector<HostState> states;

    states.push_back({"no entries", namedCore(), properties({}, {})});

    {
        simhost::MediaCore core = namedCore();
        for (const Accelerator& a : kAccelerators) {
            equip(core, a, entries(a.implName, "_d", 1), entries(a.implName, "_e", 1),
                  Listed::DecoderSide);
        }
        // The names stand in the decoder list alone, yet all are expected as enabled: a listing on
        // one side is enough.
        states.push_back(
            {"one entry per side, listed", core, properties(allPrefixes(), allPrefixes())});
    }

    {
        // Listed only on the encoder side, so both name-list tests run.
        // IM_HW refuses everything, NVENC its first decoder, AMF every
        // encoder; NVDEC refuses nothing.
        simhost::MediaCore core = namedCore();
        core.decoderImplNames = {"other"};
        for (const Accelerator& a : kAccelerators) {
            const Names d = entries(a.implName, "_d", 3);
            const Names e = entries(a.implName, "_e", 3);
            const std::string prefix = a.prefix;
            const Names refused = prefix == "IM_HW"   ? both(d, e)
                                  : prefix == "NVENC" ? Names{d.front()}
                                  : prefix == "AMF"   ? e
                                                      : Names{};
            equip(core, a, d, e, Listed::EncoderSide, refused);
        }
        // One permitted entry is enough for _ENABLED. IM_HW has 6 of 6 refused and gets "NO";
        // NVENC with 1 of 6 and AMF with 3 of 6 refused still get "YES".
        states.push_back({"three entries per side, some refused", core,
                          properties(allPrefixes(), {"NVENC", "NVDEC", "AMF"})});
    }

    {
        simhost::MediaCore core = namedCore();
        for (const Accelerator& a : kAccelerators) {
            equip(core, a, entries(a.implName, "_d", 1), entries(a.implName, "_e", 1),
                  Listed::Nowhere);
        }
        // Each name differs from the real one by case, an extra or missing character, or
        // whitespace, so only an exact comparison gives "NO" for _ENABLED. The entries exist under
        // the right names, hence _AVAILABLE stays "YES".
        core.decoderImplNames = {"MFX", "nvenc2", "nvde", " amf"};
        core.encoderImplNames = {"Mfx", "xnvenc", "NVDEC", "amf\n"};
        states.push_back({"names only in other spellings", core, properties(allPrefixes(), {})});
    }

    {
        // A null policy refuses nothing, whatever the refusal sets say.
        simhost::MediaCore core = namedCore();
        for (const Accelerator& a : kAccelerators) {
            const Names d = entries(a.implName, "_d", 1);
            const Names e = entries(a.implName, "_e", 3);
            equip(core, a, d, e, Listed::DecoderSide, both(d, e));
        }
        core.nullEncoderPolicy = true;
        core.nullDecoderPolicy = true;
        states.push_back({"null policies", core, properties(allPrefixes(), allPrefixes())});
    }

    {
        // The null decoder policy permits its three entries; the encoder
        // policy refuses its one, so each accelerator is partly enabled.
        simhost::MediaCore core = namedCore();
        for (const Accelerator& a : kAccelerators) {
            const Names d = entries(a.implName, "_d", 3);
            const Names e = entries(a.implName, "_e", 1);
            equip(core, a, d, e, Listed::DecoderSide, both(d, e));
        }
        core.nullDecoderPolicy = true;
        states.push_back({"null decoder policy", core, properties(allPrefixes(), allPrefixes())});
    }

    {
        simhost::MediaCore core = namedCore();
        for (const Accelerator& a : kAccelerators) {
            equip(core, a, entries(a.implName, "_d", 1), entries(a.implName, "_e", 1),
                  Listed::BothSides);
        }
        // Entries and listings are complete on both sides and nothing is refused, so the "NO"
        // answers can come only from the null factory.
        core.nullFactory = true;
        states.push_back({"null factory", core, properties({}, {})});
    }

    {
        // IM_HW: listed without entries. NVENC: one decoder, listed on the
        // encoder side. NVDEC: three encoders, not listed. AMF: one decoder
        // and three encoders, all refused.
        simhost::MediaCore core = namedCore();
        // The indexes rely on the order of kAccelerators: IM_HW, NVENC, NVDEC, AMF. Reordering
        // that array would give these setups to other accelerators and break the expected map.
        equip(core, kAccelerators[0], {}, {}, Listed::BothSides);
        equip(core, kAccelerators[1], entries("nvenc", "_d", 1), {}, Listed::EncoderSide);
        equip(core, kAccelerators[2], {}, entries("nvdec", "_e", 3), Listed::Nowhere);
        const Names d = entries("amf", "_d", 1);
        const Names e = entries("amf", "_e", 3);
        equip(core, kAccelerators[3], d, e, Listed::DecoderSide, both(d, e));
        // Only NVENC has entries, a listing and a permitted entry together. IM_HW lacks entries,
        // so its listing does not make it available; NVDEC lacks the listing and AMF a permitted
        // entry, so both are available but not enabled.
        states.push_back({"mixed", core, properties({"NVENC", "NVDEC", "AMF"}, {"NVENC"})});
    }

    return states;
}

// The empty and the "old" value must be overwritten by a complete call, while OTHER must survive
// it.
Params mapBeforeTheCall() {
    return {{"AMF_AVAILABLE", ""}, {"NVENC_ENABLED", "old"}, {"OTHER", "kept"}};
}

const std::vector<std::string>& propertyKeys() {
    // Built once, on the first call, so the returned reference stays valid. Indexes 0 to 3 are the
    // _AVAILABLE keys and 4 to 7 the _ENABLED ones, which lets a count of 4 stand for a call that
    // stopped between the two groups.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        k.reserve(2 * kAccelerators.size());
        for (const Accelerator& a : kAccelerators) {
            k.push_back(key(a, "_AVAILABLE"));
        }
        for (const Accelerator& a : kAccelerators) {
            k.push_back(key(a, "_ENABLED"));
        }
        return k;
    }();
    return keys;
}

Params withFirstProperties(Params before, const Params& complete, std::size_t count) {
    // The count must not exceed 8, as the key index is not range-checked. A key absent from
    // `complete` makes at() throw instead of adding an empty value, and keys beyond the count keep
    // what `before` held.
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& k = propertyKeys()[i];
        before[k] = complete.at(k);
    }
    return before;
}

} // namespace testsupport
