// Records what the host's media core answers to the accelerators properties
// filler as a host profile (docs/host-profiles.md), which accel-props replays
// and explains on any machine. For the host's own diagnostics: link
// Zorvel::HostProfileRecorder and call RecordHostProfile() where a support
// report is put together.
#pragma once

#include <string>
#include <vector>

#include "Diagnostics/HostProfileRecorder/Export.h"

namespace Zorvel::Diagnostics {

struct HostProfileRecording {
    // The host profile: JSON, valid against docs/host-profile.schema.json.
    std::string profile;
    // What the host answered that a profile cannot hold, one sentence each
    // (also written into the profile's "description"); empty when replaying
    // the profile shows exactly what the filler sees on this host.
    std::vector<std::string> inexact;

    bool exact() const { return inexact.empty(); }
};

// Asks the host, through the host/ declarations, every question whose answer
// the filler's appendParams can observe, twice over (the second round checks
// that the answers hold still), and writes the first round's answers as a
// profile. Names and entries are recorded byte for byte, a NUL byte as
// \u0000; bytes that are not UTF-8 text cannot be, and are written as U+FFFD
// and reported in `inexact`.
//
// Host calls of one recording, with k distinct implementation names among
// the four accelerators (1 to 4) and e entries in the decoder and encoder
// lists of those names (each list counted once per name):
//   per round: AcceleratorTypeToImplName 4, CoreManager::Instance 3,
//   GetCodecFactory, GetEncoderPolicy and GetDecoderPolicy 1 each,
//   GetDecoderImplNames and GetEncoderImplNames 1 each, GetDecodersForImpl
//   and GetEncodersForImpl k each, IsImplDisabled e (none of a null policy),
//   and a release of each handle that is not null;
//   with a null factory no list is asked and no policy question arises.
// A recording is two rounds: with four distinct names and n entries in each
// of their lists, 46 + 16 n calls. Nothing else is called; no reference is
// kept.
//
// Stateless; holds every host handle by scope. Catches nothing: what the
// host throws reaches the caller after every handle, list and name held on
// the way has been given back. Thread-safe as far as the host's objects are.
ZORVEL_RECORDER_API HostProfileRecording RecordHostProfile();

} // namespace Zorvel::Diagnostics
