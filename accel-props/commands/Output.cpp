// Flushes a command's output.
#include "commands/Output.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>

namespace accelprops {

int finishOutput(int earlier) {
    errno = 0;
    std::cout.flush();
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (!failed) {
        return 0;
    }
    const int error = errno != 0 ? errno : earlier;
    std::cerr << "accel-props: cannot write the report to standard output: "
              << (error != 0 ? std::generic_category().message(error) : "write error") << "\n";
    return kExitWriteFailed;
}

} // namespace accelprops
