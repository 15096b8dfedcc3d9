// The host's diagnostics: records this host's media core with the installed
// host profile recorder and writes the profile to the file named on the
// command line, for accel-props to replay. Checks that the recording is
// exact and that every reference the recorder took came back.
#include <cstdio>
#include <fstream>
#include <string>

#include "ConsumerHost.h"
#include "Diagnostics/HostProfileRecorder/HostProfileRecorder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: consumer_record <profile to write>\n", stderr);
        return 2;
    }
    const Zorvel::Diagnostics::HostProfileRecording recording =
        Zorvel::Diagnostics::RecordHostProfile();
    int failures = 0;
    for (const std::string& sentence : recording.inexact) {
        std::fprintf(stderr, "FAILED: the recording is not exact: %s\n", sentence.c_str());
        ++failures;
    }
    for (const auto object : {consumerhost::Object::Factory, consumerhost::Object::EncoderPolicy,
                              consumerhost::Object::DecoderPolicy}) {
        if (consumerhost::referenceCount(object) != 1) {
            std::fputs("FAILED: the recorder left a reference held\n", stderr);
            ++failures;
        }
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << recording.profile;
    if (!out.flush()) {
        std::fprintf(stderr, "FAILED: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fputs(recording.profile.c_str(), stdout);
    return failures == 0 ? 0 : 1;
}
