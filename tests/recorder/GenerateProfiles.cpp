// Writes random host profiles for the program's round trip:
//   generate_profiles <directory> <count> <seed>
// as <directory>/generated-<n>.json, the same files for the same seed, in
// a directory emptied first.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "RandomHost.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: generate_profiles <directory> <count> <seed>\n", stderr);
        return 2;
    }
    const std::string directory = argv[1];
    const unsigned long count = std::stoul(argv[2]);
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    const std::mt19937::result_type seed = std::stoul(argv[3]);
    std::mt19937 random(seed);
    for (unsigned long n = 1; n <= count; ++n) {
        const std::string path = directory + "/generated-" + std::to_string(n) + ".json";
        std::ofstream out(path, std::ios::binary);
        out << recordertest::profileText(recordertest::randomMediaCore(random),
                                         "Random media core " + std::to_string(n) + ".");
        if (!out.flush()) {
            std::fprintf(stderr, "generate_profiles: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
