// The benchmark run's console output and its ratio tables.
#include "bench/RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>

#include "support/Accelerators.h"

namespace benchsupport {
namespace {

// Collects the CPU time of each run as the benchmark library reports it, then prints two tables
// comparing appendParams with its floor. ReportRuns files times under the benchmark's name, and
// Finalize rebuilds the same names with benchmarkName to find them again. Registration uses that
// function too, so a change of format must go through it, or the lookups find nothing. Times are
// held in nanoseconds whatever unit a benchmark displays.
constexpr const char* kFiller = "appendParams";
constexpr const char* kFloor = "floor";

// Takes a copy, so sorting leaves the caller's samples in their order. The values must not be
// empty, as mid - 1 would wrap; timeOf checks this first. For 4, 1, 3, 2 the result is (2 + 3) / 2
// = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string microseconds(double ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f us", ns / 1e3);
    return text;
}

} // namespace

std::string benchmarkName(const char* subject, MapState map, std::size_t entriesPerSide) {
    return std::string(subject) + "/" + mapStateName(map) + "/" + std::to_string(entriesPerSide);
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) {
            continue;
        }
        // The adjusted time is per iteration in the run's own unit; dividing by the multiplier
        // gives seconds. In microseconds, 2.5 / 1e6 * 1e9 is 2500 ns.
        const double ns =
            run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        // Each repetition adds a sample. Of the aggregates only the median is kept, apart from the
        // samples, so that it is never mistaken for one.
        if (run.run_type == Run::RT_Iteration) {
            times_[run.run_name.function_name].push_back(ns);
        } else if (run.aggregate_name == "median") {
            reportedMedians_[run.run_name.function_name] = ns;
        }
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    // Interference from the rest of the machine only ever adds time, so the
    // fastest repetition is the estimate; the median ratio shows the spread.
    // A run that reports only aggregates has medians alone.
    auto timeOf = [this](const std::string& name, bool fastest) -> std::optional<double> {
        // Single repetitions take precedence over a reported median. When only the median exists,
        // `fastest` makes no difference, and both ratio columns show the same number.
        const auto found = times_.find(name);
        if (found != times_.end() && !found->second.empty()) {
            const std::vector<double>& times = found->second;
            return fastest ? *std::min_element(times.begin(), times.end()) : median(times);
        }
        const auto reported = reportedMedians_.find(name);
        if (reported != reportedMedians_.end()) {
            return reported->second;
        }
        return std::nullopt;
    };

    char line[160];
    out << "\nappendParams / floor on the " << host_
        << " host: CPU time per call, fastest repetition\n";
    std::snprintf(line, sizeof line, "%8s  %-5s  %14s  %14s  %6s  %12s\n", "entries", "map",
                  "appendParams", "floor", "ratio", "median ratio");
    out << line;
    for (const std::size_t size : kSizes) {
        for (const MapState map : kMapStates) {
            const std::string fillerName = benchmarkName(kFiller, map, size);
            const std::string floorName = benchmarkName(kFloor, map, size);
            const auto filler = timeOf(fillerName, true);
            const auto floor = timeOf(floorName, true);
            const auto fillerMedian = timeOf(fillerName, false);
            const auto floorMedian = timeOf(floorName, false);
            // A row needs both subjects; a benchmark filter that leaves one out drops the row
            // instead of printing half a ratio.
            if (!filler || !floor || !fillerMedian || !floorMedian) {
                continue;
            }
            // A ratio of 1.000 means appendParams costs as much as its floor: 1.5 us against 1.2
            // us prints 1.250.
            std::snprintf(line, sizeof line, "%8zu  %-5s  %14s  %14s  %6.3f  %12.3f\n", size,
                          mapStateName(map), microseconds(*filler).c_str(),
                          microseconds(*floor).c_str(), *filler / *floor,
                          *fillerMedian / *floorMedian);
            out << line;
        }
    }

    // Each step adds one entry to each side of each accelerator: eight list
    // entries in all. From 0 to 1 the encoder side stops being asked, so the
    // slope starts at 1.
    const std::size_t listsPerStep = 2 * testsupport::kAccelerators.size();
    out << "\ncost per added list entry on the " << host_
        << " host, warm map, fastest repetition\n";
    std::snprintf(line, sizeof line, "%15s  %14s  %14s\n", "entries", "appendParams", "floor");
    out << line;
    // Compares neighbouring sizes, which must rise strictly: to - from is unsigned and ends up in
    // a divisor.
    for (std::size_t i = 1; i < kSizes.size(); ++i) {
        const std::size_t from = kSizes[i - 1];
        const std::size_t to = kSizes[i];
        if (from == 0) {
            continue;
        }
        double slope[2] = {};
        bool complete = true;
        for (const char* subject : {kFiller, kFloor}) {
            const auto low = timeOf(benchmarkName(subject, MapState::Warm, from), true);
            const auto high = timeOf(benchmarkName(subject, MapState::Warm, to), true);
            complete = complete && low && high;
            if (complete) {
                // Comparing pointers is enough here, as the loop's values are copies of kFiller
                // and kFloor themselves. With eight lists, going from 1 to 9 entries adds 64, so a
                // rise of 640 ns is a slope of 10 ns.
                slope[subject == kFiller ? 0 : 1] =
                    (*high - *low) / static_cast<double>((to - from) * listsPerStep);
            }
        }
        if (!complete) {
            continue;
        }
        char range[32];
        std::snprintf(range, sizeof range, "%zu -> %zu", from, to);
        std::snprintf(line, sizeof line, "%15s  %11.2f ns  %11.2f ns\n", range, slope[0], slope[1]);
        out << line;
    }
}

} // namespace benchsupport
