// The error of a command line or host profile that the program cannot use:
// reported as one line on standard error with exit status 2.
#pragma once

#include <stdexcept>

namespace accelprops {

struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace accelprops
