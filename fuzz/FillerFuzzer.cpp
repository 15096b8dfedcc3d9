// Differential fuzz target: decodes its input into a simulated host state,
// runs appendParams on it, and compares the map, the journal of host calls,
// the number of each host call, the exception and the reference counts
// with the reference model. Then the round trip: the host profile recorder
// records the same state, accel-props' reader reads the profile back, and
// the reference model and the filler on the state read back must do what
// they did on the original, call for call and answer for answer. Any
// difference aborts with a report.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "Diagnostics/HostProfileRecorder/HostProfileRecorder.h"
#include "HostInput.h"
#include "ReferenceModel.h"
#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "reading/Profile.h"
#include "simhost/SimHost.h"

namespace {

using fuzzing::FailureKind;
using fuzzing::Params;

struct HostFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Of no standard type: a catch of std::exception on the way cannot keep it.
struct OpaqueFailure {
    int code;
};
constexpr int kOpaqueCode = 0x5eed;

std::exception_ptr failureOf(const fuzzing::HostInput& input) {
    switch (input.failure) {
    case FailureKind::BadAlloc:
        return std::make_exception_ptr(std::bad_alloc());
    case FailureKind::Opaque:
        return std::make_exception_ptr(OpaqueFailure{kOpaqueCode});
    case FailureKind::Host:
        break;
    }
    return std::make_exception_ptr(HostFailure(input.message));
}

std::string show(const Params& params) {
    std::string out = "{";
    for (const auto& [key, value] : params) {
        out += " " + simhost::quoted(key) + ": " + simhost::quoted(value);
    }
    return out + " }";
}

[[noreturn]] void mismatch(const std::string& what, const fuzzing::Prediction& expected,
                           const std::vector<simhost::Call>& actual) {
    std::fprintf(stderr, "\nMISMATCH with the reference model: %s\n", what.c_str());
    std::fprintf(stderr, "%-60s | %s\n", "model", "filler");
    const std::size_t n = std::max(expected.journal.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string e = i < expected.journal.size() ? expected.journal[i].text() : "";
        const std::string a = i < actual.size() ? actual[i].text() : "";
        std::fprintf(stderr, "%c %-58s | %s\n", e == a ? ' ' : '!', e.c_str(), a.c_str());
    }
    std::abort();
}

// Runs the filler on `core` with `input`'s map and fault; the calls with
// their answers.
std::vector<std::string> answeredCalls(const fuzzing::HostInput& input,
                                       const simhost::MediaCore& core) {
    simhost::Host& host = simhost::freshHost(core);
    if (input.faultAt != 0) {
        host.failAt(input.faultAt, failureOf(input));
    }
    Params params = input.before;
    try {
        Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller().appendParams(params);
    } catch (...) { // the first run has checked what passes
    }
    std::vector<std::string> calls;
    for (const simhost::Call& call : host.journal()) {
        calls.push_back(call.answerText());
    }
    return calls;
}

// Nothing lost between the host and the profile recorded of it.
void checkRoundTrip(const fuzzing::HostInput& input, const fuzzing::Prediction& expected) {
    simhost::Host& host = simhost::freshHost(input.core);
    const Zorvel::Diagnostics::HostProfileRecording recording =
        Zorvel::Diagnostics::RecordHostProfile();
    for (simhost::Object object : simhost::kObjects) {
        if (host.refCount(object) != simhost::kBaselineRefs) {
            mismatch(std::string("the recorder left references of ") + simhost::objectName(object),
                     expected, host.journal());
        }
    }
    // Throws, and so fails the run, for a profile that accel-props refuses.
    accelprops::Profile replayed = accelprops::parseProfile(recording.profile, "<recorded>");
    if (!recording.exact()) {
        // The one thing a host that holds still can answer beyond a profile.
        if (recording.inexact.front().find("not UTF-8") == std::string::npos) {
            mismatch("recording not exact: " + recording.inexact.front(), expected, {});
        }
        return;
    }
    fuzzing::HostInput replay = input;
    replay.core = std::move(replayed.mediaCore);
    const fuzzing::Prediction predicted = fuzzing::predict(replay);
    if (predicted.params != expected.params || !(predicted.journal == expected.journal) ||
        predicted.throws != expected.throws) {
        mismatch("the model on the recorded profile:\n" + recording.profile, expected,
                 predicted.journal);
    }
    if (answeredCalls(input, replay.core) != answeredCalls(input, input.core)) {
        mismatch("the filler's calls on the recorded profile answer otherwise:\n" +
                     recording.profile,
                 expected, {});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller filler;
    const fuzzing::HostInput input = fuzzing::decode(data, size);
    const fuzzing::Prediction expected = fuzzing::predict(input);

    simhost::Host& host = simhost::freshHost(input.core);
    if (input.faultAt != 0) {
        host.failAt(input.faultAt, failureOf(input));
    }

    Params params = input.before;
    bool threw = false;
    std::string wrong;
    try {
        filler.appendParams(params);
    } catch (const HostFailure& e) {
        threw = true;
        // what() is a C string: the message up to its first NUL.
        wrong =
            input.failure != FailureKind::Host || std::strcmp(e.what(), input.message.c_str()) != 0
                ? "a host failure came back changed"
                : "";
    } catch (const std::bad_alloc&) {
        threw = true;
        wrong = input.failure != FailureKind::BadAlloc ? "bad_alloc came from nowhere" : "";
    } catch (const OpaqueFailure& e) {
        threw = true;
        wrong = input.failure != FailureKind::Opaque || e.code != kOpaqueCode
                    ? "an opaque failure came back changed"
                    : "";
    } catch (...) {
        threw = true;
        wrong = "an exception of another type came back";
    }
    const bool fired = host.faultFired();
    const std::vector<simhost::Call> journal = host.journal();

    if (!wrong.empty()) {
        mismatch(wrong, expected, journal);
    }
    if (threw != expected.throws || fired != expected.throws) {
        mismatch(std::string("exception: model ") + (expected.throws ? "throws" : "returns") +
                     ", filler " + (threw ? "throws" : "returns") + ", fault " +
                     (fired ? "fired" : "not fired"),
                 expected, journal);
    }
    if (params != expected.params) {
        mismatch("map: model " + show(expected.params) + "\n     filler " + show(params), expected,
                 journal);
    }
    if (!(journal == expected.journal)) {
        mismatch("journal", expected, journal);
    }
    for (std::size_t i = 0; i < simhost::kOpCount; ++i) {
        const auto op = static_cast<simhost::Op>(i);
        std::size_t predicted = 0;
        for (const simhost::Call& call : expected.journal) {
            predicted += call.op == op ? 1 : 0;
        }
        if (host.count(op) != predicted) {
            mismatch(std::string("count of ") + simhost::opName(op), expected, journal);
        }
    }
    for (simhost::Object object : simhost::kObjects) {
        if (host.refCount(object) != simhost::kBaselineRefs) {
            mismatch(std::string("references of ") + simhost::objectName(object) + ": " +
                         std::to_string(host.refCount(object)),
                     expected, journal);
        }
    }
    checkRoundTrip(input, expected);
    return 0;
}
