// The benchmarks' host state per size, on the accelerators of the tests.
#include "bench/Scenario.h"

#include <cstdint>

#include "support/Accelerators.h"

namespace benchsupport {

simhost::MediaCore mediaCore(std::size_t entriesPerSide) {
    simhost::MediaCore core;
    bool decoderSide = true;
    for (const testsupport::Accelerator& a : testsupport::kAccelerators) {
        const std::string impl = a.implName;
        core.implNames[static_cast<std::int32_t>(a.type)] = impl;
        (decoderSide ? core.decoderImplNames : core.encoderImplNames).push_back(impl);
        decoderSide = !decoderSide;

        simhost::Names& decoders = core.decoders[impl];
        simhost::Names& encoders = core.encoders[impl];
        for (std::size_t i = 0; i < entriesPerSide; ++i) {
            decoders.push_back(impl + "_d" + std::to_string(i));
            encoders.push_back(impl + "_e" + std::to_string(i));
        }
        // A constant number of refusals keeps the policies' lookups from
        // growing with the lists.
        if (entriesPerSide > 0) {
            core.decoderDisabled.insert({decoders.front(), impl});
        }
    }
    return core;
}

} // namespace benchsupport
