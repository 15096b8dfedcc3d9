// Console output of a benchmark run, followed by a table that divides
// appendParams time by floor time for each size and map state, and the cost
// per added entry, all from the same run.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Scenario.h"

namespace benchsupport {

// "appendParams" or "floor", then the map state and the entries per side:
// "floor/warm/256".
std::string benchmarkName(const char* subject, MapState map, std::size_t entriesPerSide);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // `host` names the host in the tables' titles.
    RatioReporter(OutputOptions options, std::string host)
        : ConsoleReporter(options), host_(std::move(host)) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::string host_;
    // CPU nanoseconds per call of each repetition, by benchmark name.
    std::map<std::string, std::vector<double>> times_;
    // The "median" aggregates, for runs that report nothing else.
    std::map<std::string, double> reportedMedians_;
};

} // namespace benchsupport
