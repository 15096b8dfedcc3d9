// The host project's program: the plug-in built in the same build as this
// program, against the simulated host. It checks that appendParams writes
// the eight properties and that its calls reach the simulated host.
#include <cstdio>
#include <map>
#include <string>

#include "Tracking/Fillers/AcceleratorsPropertiesFiller.h"
#include "simhost/SimHost.h"

int main() {
    simhost::Host& host = simhost::Host::instance();
    host.reset();
    std::map<std::string, std::string> params;
    Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller filler;
    filler.appendParams(params);

    int failures = 0;
    for (const auto& [key, value] : params) {
        std::printf("%s=%s\n", key.c_str(), value.c_str());
        if (value != "YES" && value != "NO") {
            ++failures;
        }
    }
    if (params.size() != 8 || host.journal().empty()) {
        std::fprintf(stderr, "FAILED: %zu properties, %zu host calls\n", params.size(),
                     host.journal().size());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
