// appendParams and its floor on the binary's host, for every size and map
// state, registered in pairs so that each pair runs side by side; the run
// ends with the table of their ratios.
//
//   zorvel_bench[_lean] [benchmark flags]   checks the floor, then benchmarks
//   zorvel_bench[_lean] --verify_only       only checks the floor
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#if !defined(_WIN32)
# include <dlfcn.h>
# include <sys/resource.h>
# include <unistd.h>
#endif

#include <benchmark/benchmark.h>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "bench/BenchHost.h"
#include "bench/Floor.h"
#include "bench/RatioReporter.h"
#include "host/IFormatCodecVideo.h"

namespace {

using namespace benchsupport;
using Zorvel::Tracking::IDataFiller;
using Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller;

// Empty maps are used up this many at a time and cleared outside the timing.
constexpr std::size_t kEmptyMaps = 256;

const simhost::MediaCore& cachedCore(std::size_t entriesPerSide) {
    static std::map<std::size_t, simhost::MediaCore> cores;
    auto found = cores.find(entriesPerSide);
    if (found == cores.end()) {
        found = cores.emplace(entriesPerSide, mediaCore(entriesPerSide)).first;
    }
    return found->second;
}

// Minor page faults of the process so far: the heap growing, or shrinking
// and growing again, shows here.
long minorFaults() {
#if defined(_WIN32)
    return 0;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
#endif
}

// Reports the minor page faults per call as the counter "faults".
class FaultCounter {
public:
    explicit FaultCounter(benchmark::State& state) : state_(state), start_(minorFaults()) {}
    ~FaultCounter() {
        state_.counters["faults"] = benchmark::Counter(static_cast<double>(minorFaults() - start_),
                                                       benchmark::Counter::kAvgIterations);
    }
    FaultCounter(const FaultCounter&) = delete;
    FaultCounter& operator=(const FaultCounter&) = delete;

private:
    benchmark::State& state_;
    long start_;
};

template <class Fill> void measure(benchmark::State& state, MapState map, const Fill& fill) {
    if (map == MapState::Warm) {
        Params params;
        fill(params);
        const FaultCounter faults(state);
        for (auto _ : state) {
            fill(params);
        }
        return;
    }
    std::vector<Params> maps(kEmptyMaps);
    const FaultCounter faults(state);
    std::size_t next = 0;
    for (auto _ : state) {
        if (next == maps.size()) {
            state.PauseTiming();
            for (Params& params : maps) {
                params.clear();
            }
            next = 0;
            state.ResumeTiming();
        }
        fill(maps[next++]);
    }
}

void fillerBenchmark(benchmark::State& state, std::size_t entriesPerSide, MapState map) {
    useHostState(cachedCore(entriesPerSide));
    // Called as the host calls it: through the interface.
    AcceleratorsPropertiesFiller concrete;
    IDataFiller& filler = concrete;
    measure(state, map, [&filler](Params& params) { filler.appendParams(params); });
}

void floorBenchmark(benchmark::State& state, std::size_t entriesPerSide, MapState map) {
    const simhost::MediaCore& core = cachedCore(entriesPerSide);
    const FloorPlan plan = makeFloorPlan(core);
    useHostState(core);
    measure(state, map, [&plan](Params& params) { floorAppendParams(plan, params); });
}

// Removes `flag` from the command line; true when it was there.
bool takeFlag(int& argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            return true;
        }
    }
    return false;
}

// Colour as --benchmark_color asks; by default only on a terminal.
benchmark::ConsoleReporter::OutputOptions consoleOptions(int argc, char** argv) {
    const std::string flag = "--benchmark_color=";
    std::string value = "auto";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag.c_str(), flag.size()) == 0) {
            value = argv[i] + flag.size();
        }
    }
    bool color = value == "true" || value == "yes" || value == "1";
    if (value == "auto") {
#if defined(_WIN32)
        color = false;
#else
        color = isatty(STDOUT_FILENO) != 0;
#endif
    }
    return color ? benchmark::ConsoleReporter::OO_ColorTabular
                 : benchmark::ConsoleReporter::OO_Tabular;
}

// The file of the host library that the process loaded.
std::string hostLibrary() {
#if !defined(_WIN32)
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Zorvel::Conf::AcceleratorTypeToImplName), &info) != 0 &&
        info.dli_fname != nullptr) {
        return info.dli_fname;
    }
#endif
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    const bool verifyOnly = takeFlag(argc, argv, "--verify_only");
    if (!floorMatchesFiller(std::cerr)) {
        std::cerr << "the floor no longer makes the calls of appendParams\n";
        return 1;
    }
    if (verifyOnly) {
        return 0;
    }

    std::cout << "host: " << hostName() << " (" << hostLibrary() << ")\n";
    const auto options = consoleOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    for (const std::size_t size : kSizes) {
        for (const MapState map : kMapStates) {
            benchmark::RegisterBenchmark(benchmarkName("appendParams", map, size).c_str(),
                                         fillerBenchmark, size, map)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(benchmarkName("floor", map, size).c_str(), floorBenchmark,
                                         size, map)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    RatioReporter reporter(options, hostName());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
