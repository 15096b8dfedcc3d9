// Records the simulated host with the library that a host application links.
#include "running/Record.h"

#include <string>
#include <utility>

#include "Diagnostics/HostProfileRecorder/HostProfileRecorder.h"
#include "simhost/SimHost.h"

namespace accelprops {

void printRecording(std::ostream& out, std::ostream& notes, Profile profile) {
    // Nothing reads the calls of a recording: the host keeps no journal.
    simhost::freshHost(std::move(profile.mediaCore)).setQuiet(true);
    const Zorvel::Diagnostics::HostProfileRecording recording =
        Zorvel::Diagnostics::RecordHostProfile();
    simhost::freshHost();
    out << recording.profile;
    if (profile.failure || !profile.params.empty()) {
        notes << "accel-props: note: a recording holds the media core only; the profile's "
                 "failure and params play no part in it\n";
    }
    for (const std::string& sentence : recording.inexact) {
        notes << "accel-props: note: the recording is not exact: " << sentence << "\n";
    }
}

} // namespace accelprops
