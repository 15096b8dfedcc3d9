// Fuzz target of accel-props' profile reader: its input is the text of a
// host profile, byte for byte. A profile the reader refuses must be refused
// with BadInput in one line that names the file and stays short whatever
// the input; one it accepts must run through the filler and every form of
// the report without an internal error. The reader's plain reading of a
// profile must give what its full reading gives, wherever it reads one.
// Memory is bounded by libFuzzer's
// -rss_limit_mb and -malloc_limit_mb (scripts/fuzz). Any fault aborts with
// a report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "common/BadInput.h"
#include "reading/JsonReader.h"
#include "reading/Profile.h"
#include "render/Report.h"
#include "running/Record.h"
#include "running/Run.h"

namespace {

constexpr std::string_view kOrigin = "fuzz-input.json";

// The longest message of a refusal: one excerpt per level of nesting and one
// more, each escaped at worst to four bytes per byte, beside the origin and
// the words.
constexpr std::size_t kMaxMessageBytes =
    (accelprops::kMaxJsonDepth + 1) * (4 * accelprops::kExcerptBytes + 64) + 512;

[[noreturn]] void fault(const std::string& what, std::string_view input) {
    std::fprintf(stderr, "\nPROFILE READER FAULT: %s\ninput (%zu bytes): %s\n", what.c_str(),
                 input.size(), accelprops::quotedExcerpt(input).c_str());
    std::abort();
}

void checkRefusal(const std::string& message, std::string_view input) {
    if (message.find_first_of("\n\r") != std::string::npos) {
        fault("a refusal of more than one line: " + accelprops::quotedExcerpt(message), input);
    }
    if (message.size() > kMaxMessageBytes) {
        fault("a refusal of " + std::to_string(message.size()) +
                  " bytes: " + accelprops::quotedExcerpt(message),
              input);
    }
    if (message.compare(0, kOrigin.size() + 1, std::string(kOrigin) + ":") != 0) {
        fault("a refusal that does not name the file first: " + accelprops::quotedExcerpt(message),
              input);
    }
}

// Every form of the report on one run, and the recorder's view of the host.
void runAndReport(const accelprops::Profile& profile, std::string_view input) {
    const accelprops::Outcome outcome = accelprops::runFiller(profile, accelprops::Detail::Entries);
    if (outcome.end == accelprops::RunEnd::Internal) {
        fault("internal error in " + outcome.stage + ": " + outcome.message, input);
    }
    for (const auto format : {accelprops::Format::Table, accelprops::Format::Json}) {
        for (const bool trace : {false, true}) {
            for (const bool explain : {false, true}) {
                std::ostringstream out;
                accelprops::printReport(out, {format, trace, explain}, outcome);
            }
        }
    }
    std::ostringstream recorded;
    std::ostringstream notes;
    accelprops::printRecording(recorded, notes, profile);
}

// The plain reading against the full one: the same profile, or the text
// left to the full reading.
void checkPlainReading(std::string_view input) {
    const std::optional<accelprops::Profile> plain = accelprops::parsePlainProfile(input);
    if (!plain) {
        return;
    }
    try {
        if (!accelprops::sameProfile(*plain, accelprops::parseFullProfile(input, kOrigin))) {
            fault("the plain reading gives another profile than the full reading", input);
        }
    } catch (const accelprops::BadInput& refusal) {
        fault(std::string("the plain reading reads what the full reading refuses: ") +
                  refusal.what(),
              input);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer's bytes as text
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkPlainReading(input);
    accelprops::Profile profile;
    try {
        profile = accelprops::parseProfile(input, kOrigin);
    } catch (const accelprops::BadInput& refusal) {
        checkRefusal(refusal.what(), input);
        return 0;
    } catch (const std::exception& error) {
        fault(std::string("the reader threw other than BadInput: ") + error.what(), input);
    } catch (...) {
        fault("the reader threw an exception of unknown type", input);
    }
    try {
        runAndReport(profile, input);
    } catch (const std::exception& error) {
        fault(std::string("the run of an accepted profile threw: ") + error.what(), input);
    } catch (...) {
        fault("the run of an accepted profile threw an exception of unknown type", input);
    }
    return 0;
}
