// The floors that the summary's cost per profile is measured beside
// (scripts/bench-summary --cost): the processor time a file of reading it
// alone, of reading and parsing it with simdjson and with nlohmann's DOM,
// of accel-props' own reading of a profile, and of that reading followed by
// the filler's run (the summary's work in a worker, without the pool).
//   profile_floors <file listing the paths, one a line> [repetitions]
// prints "<floor> <µs a file>" a line, each the median of the repetitions.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "reading/Profile.h"
#include "running/Run.h"

namespace {

// Room for any profile the benchmark generates, with simdjson's read-ahead.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

// Open, one read, close: the bytes of `path` at `into`, and their number.
std::size_t readFile(const std::string& path, char* into) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    const ssize_t got = ::read(fd, into, kMaxFileBytes);
    ::close(fd);
    if (got < 0 || static_cast<std::size_t>(got) == kMaxFileBytes) {
        throw std::runtime_error("cannot read " + path + " whole");
    }
    return static_cast<std::size_t>(got);
}

// The processor time of the process so far (user and system), in µs.
double cpuMicroseconds() {
    return static_cast<double>(std::clock()) * 1e6 / static_cast<double>(CLOCKS_PER_SEC);
}

using Floor = std::function<double(const std::vector<std::string>&)>;

// µs a path of each(path), over all of them.
Floor each(std::function<void(const std::string&)> step) {
    return [step = std::move(step)](const std::vector<std::string>& paths) {
        const double start = cpuMicroseconds();
        for (const std::string& path : paths) {
            step(path);
        }
        return (cpuMicroseconds() - start) / static_cast<double>(paths.size());
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: profile_floors <list of paths> [repetitions]\n", stderr);
        return 2;
    }
    try {
        std::vector<std::string> paths;
        std::ifstream list(argv[1]);
        for (std::string line; std::getline(list, line);) {
            if (!line.empty()) {
                paths.push_back(line);
            }
        }
        if (paths.empty()) {
            throw std::runtime_error(std::string("no paths in ") + argv[1]);
        }
        const int repetitions = argc == 3 ? std::stoi(argv[2]) : 3;
        if (repetitions < 1) {
            throw std::runtime_error("at least one repetition");
        }

        std::vector<char> buffer(kMaxFileBytes + simdjson::SIMDJSON_PADDING);
        simdjson::dom::parser parser;
        std::size_t members = 0; // what the parses found, so that none is left out
        const std::vector<std::pair<const char*, Floor>> floors = {
            {"read", each([&](const std::string& path) { readFile(path, buffer.data()); })},
            {"simdjson", each([&](const std::string& path) {
                 const std::size_t size = readFile(path, buffer.data());
                 simdjson::dom::object root;
                 if (parser.parse(buffer.data(), size, false).get(root) != simdjson::SUCCESS) {
                     throw std::runtime_error("simdjson cannot parse " + path);
                 }
                 members += root.size();
             })},
            {"nlohmann", each([&](const std::string& path) {
                 const std::size_t size = readFile(path, buffer.data());
                 members += nlohmann::json::parse(buffer.data(), buffer.data() + size).size();
             })},
            {"load", each([](const std::string& path) { accelprops::loadProfile(path); })},
            {"load+run", each([](const std::string& path) {
                 accelprops::runFiller(accelprops::loadProfile(path));
             })},
        };
        // A first pass: the files in the page cache, the host's first run done.
        floors.back().second(paths);
        for (const auto& [name, floor] : floors) {
            std::vector<double> times(static_cast<std::size_t>(repetitions));
            for (double& time : times) {
                time = floor(paths);
            }
            std::sort(times.begin(), times.end());
            std::printf("%s %.2f\n", name, times[times.size() / 2]);
        }
        std::fprintf(stderr, "profile_floors: %zu files, %zu members\n", paths.size(), members);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "profile_floors: %s\n", error.what());
        return 1;
    }
    return 0;
}
