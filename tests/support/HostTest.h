// The one fixture of the test suite: a freshly reset simulated host whose
// media core the test describes, and a check that every reference the code
// under test took has come back by the end of the test.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/IFormatCodecVideo.h"
#include "simhost/SimHost.h"
#include "support/Accelerators.h"

namespace testsupport {

using Type = Zorvel::Conf::IFormatCodecVideo::AcceleratorType;
using simhost::Names;
using Lines = std::vector<std::string>;
using Params = std::map<std::string, std::string>;

// The exception the tests make the host throw.
struct HostFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every reference-counted host object holds only the host's own reference.
inline void expectBaselineRefs(const simhost::Host& host) {
    for (simhost::Object object : simhost::kObjects) {
        EXPECT_EQ(host.refCount(object), simhost::kBaselineRefs)
            << simhost::objectName(object) << " references leaked or over-released";
    }
}

class HostTest : public ::testing::Test {
protected:
    simhost::Host& host = simhost::Host::instance();
    // The media core that apply() hands to the host; names already set.
    simhost::MediaCore core;

    void SetUp() override {
        for (const Accelerator& a : kAccelerators) {
            core.implNames[static_cast<std::int32_t>(a.type)] = a.implName;
        }
        simhost::freshHost(core);
    }

    void TearDown() override {
        host.clearFaults();
        expectBaselineRefs(host);
    }

    // Hands a changed `core` to the host and starts a new journal.
    void apply() {
        host.setMediaCore(core);
        newJournal();
    }

    // Empties the journal and the call counts, so that they show only what
    // follows.
    void newJournal() {
        host.clearJournal();
        host.resetCounts();
    }

    Lines journal() const { return host.journalText(); }
};

} // namespace testsupport
