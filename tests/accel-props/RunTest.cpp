// How a run of accel-props ends: the host's exception only when the host
// threw it, running out of memory as an internal error, wherever it happens,
// and reported as one in the table and in JSON.
#include <cstdio>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "explaining/Explain.h"
#include "many/Machine.h"
#include "reading/Profile.h"
#include "render/Report.h"
#include "render/json/MachineLine.h"
#include "running/Run.h"
#include "support/Allocations.h"

namespace {

namespace allocations = testsupport::allocations;
using accelprops::RunEnd;

std::string report(const accelprops::Outcome& outcome, accelprops::Format format) {
    std::ostringstream out;
    accelprops::printReport(out, {format, false, false}, outcome);
    return out.str();
}

// An internal error: the table's first line and the JSON's internalError
// say where and what; failure is null, the keys left unwritten are listed.
void expectReportedAsInternal(const accelprops::Outcome& outcome) {
    EXPECT_THAT(report(outcome, accelprops::Format::Table),
                ::testing::StartsWith("internal error in " + outcome.stage + ": out of memory\n"));
    const nlohmann::json json = nlohmann::json::parse(report(outcome, accelprops::Format::Json));
    EXPECT_EQ(json.at("internalError"),
              nlohmann::json({{"stage", outcome.stage}, {"message", "out of memory"}}));
    EXPECT_TRUE(json.at("failure").is_null());
    EXPECT_EQ(json.at("notWritten").size(), outcome.reading.notWritten.size());
}

// Every accelerator listed with entries, and the host armed to throw late,
// at the first policy question: memory that runs out before it must not
// pass for the host's exception.
constexpr const char* kProfile = R"({
  "implNames": {"IM_HW": "mfx", "NVENC": "nvenc"},
  "codecFactory": {"decoderImplNames": ["mfx"], "encoderImplNames": ["nvenc"],
                   "decoders": {"mfx": ["h264_mfx", "hevc_mfx"]},
                   "encoders": {"nvenc": ["h264_nvenc"]}},
  "failure": {"op": "IsImplDisabled", "message": "policy store is locked"}
})";

TEST(RunEnd, MemoryRunningOutIsAnInternalErrorAtEveryAllocation) {
    const accelprops::Profile profile = accelprops::parseProfile(kProfile, "test");
    std::size_t internal = 0;
    for (std::size_t k = 1;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        accelprops::Outcome outcome;
        bool escaped = false;
        allocations::failAt(k);
        try {
            outcome = accelprops::runFiller(profile);
        } catch (const std::bad_alloc&) {
            escaped = true; // before the run or while reading it: main reports it
        }
        const bool failed = allocations::failed();
        allocations::failAt(0);
        if (!failed) {
            EXPECT_EQ(outcome.end, RunEnd::HostThrew);
            EXPECT_EQ(outcome.message, "policy store is locked");
            break;
        }
        if (escaped) {
            continue;
        }
        // The host's exception only if the host threw it and it reached the
        // program: a failed allocation may also cost the journal a line of
        // a release, which never throws, and the run goes on.
        ASSERT_NE(outcome.end, RunEnd::Completed);
        if (outcome.end == RunEnd::HostThrew) {
            EXPECT_TRUE(outcome.faultFired);
            EXPECT_EQ(outcome.message, "policy store is locked");
            continue;
        }
        ++internal;
        EXPECT_EQ(outcome.message, "out of memory");
        EXPECT_THAT(outcome.reading.notWritten, ::testing::Not(::testing::IsEmpty()));
        expectReportedAsInternal(outcome);
    }
    EXPECT_GT(internal, 0u);
}

// The reading of a run holds each distinct question of the host once: a
// name shared by the four accelerators with ten times the entries, all
// alike, asks the same questions ten times as often and costs no more.
TEST(RunReading, GrowsWithTheDistinctQuestionsNotWithTheCalls) {
    const auto profile = [](std::size_t entries) {
        std::string list;
        for (std::size_t i = 0; i < entries; ++i) {
            list += i == 0 ? "\"\"" : ", \"\"";
        }
        return accelprops::parseProfile(
            R"({"implNames": {"IM_HW": "mfx", "NVENC": "mfx", "NVDEC": "mfx", "AMF": "mfx"},
                "codecFactory": {"decoderImplNames": ["mfx"], "decoders": {"mfx": [)" +
                list + "]}}}",
            "test");
    };
    std::vector<std::size_t> allocated;
    for (const std::size_t entries : {std::size_t{300}, std::size_t{3000}}) {
        const accelprops::Outcome outcome = accelprops::runFiller(profile(entries));
        for (const accelprops::Detail detail :
             {accelprops::Detail::Values, accelprops::Detail::Entries}) {
            const allocations::Scope scope;
            const accelprops::Explanations run = accelprops::explain(
                outcome.calls, outcome.prefilled, outcome.params, false, detail);
            allocated.push_back(scope.counts().allocations);
            EXPECT_EQ(run.accelerators[0].facts.side(accelprops::Side::Decoder).filed, entries);
        }
    }
    EXPECT_EQ(allocated[0], allocated[2]);
    EXPECT_EQ(allocated[1], allocated[3]);
}

// What one profile of a summary costs in allocations, as a worker reads it,
// runs it and makes its machine (and its JSON line with --format jsonl): a
// generated profile of 6 KB, after a first run has warmed what a process
// keeps. The line is written without a tree (which cost 1,539 of the 2,003
// allocations of the JSON Lines).
TEST(SummaryCost, AllocationsPerProfile) {
#ifdef _WIN32
    GTEST_SKIP() << "a replaced operator new of the test program does not reach the "
                    "allocations made inside the C++ runtime's and the host's DLLs";
#endif
    const std::string path = ZORVEL_SOURCE_DIR "/tests/accel-props/inputs/generated-6k.json";
    accelprops::runFiller(accelprops::loadProfile(path), accelprops::Detail::Entries);
    for (const bool lines : {false, true}) {
        std::size_t total = 0;
        const auto counted = [&total](const char* stage, const allocations::Scope& scope) {
            const std::size_t n = scope.counts().allocations;
            std::printf("allocations: %-8s %zu\n", stage, n);
            total += n;
            return n;
        };
        std::optional<accelprops::Profile> profile;
        {
            const allocations::Scope scope;
            profile = accelprops::loadProfile(path);
            counted("read", scope);
        }
        std::optional<accelprops::Outcome> outcome;
        {
            const allocations::Scope scope;
            outcome =
                accelprops::runFiller(std::move(*profile), lines ? accelprops::Detail::Entries
                                                                 : accelprops::Detail::Values);
            counted("run", scope);
        }
        accelprops::Machine machine;
        {
            const allocations::Scope scope;
            machine = accelprops::machineOf(*outcome);
            counted("machine", scope);
        }
        if (lines) {
            // As a worker writes it: into the room of its last result.
            std::string room = accelprops::machineLine(path, machine, *outcome);
            const allocations::Scope scope;
            machine.line = accelprops::machineLine(path, machine, *outcome, std::move(room));
            EXPECT_EQ(counted("line", scope), 0u);
        }
        {
            const allocations::Scope scope;
            // As a worker sends it: the line's room holds the rest.
            const std::string bytes = accelprops::serialize(std::move(machine));
            EXPECT_LE(counted("bytes", scope), lines ? 0u : 1u);
        }
        std::printf("allocations: total    %zu (%s)\n", total, lines ? "jsonl" : "json");
        EXPECT_LE(total, 900u);
    }
}

} // namespace
