// Standard output and standard error carry the report's bytes as they are:
// on Windows the C runtime opens them in text mode, which would write each
// "\n" as "\r\n". Standard input is made binary where a profile is read
// from it (Profile.cpp).
#pragma once

#ifdef _WIN32
# include <cstdio>

# include <fcntl.h>
# include <io.h>
#endif

namespace accelprops {

inline void useBinaryOutput() {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

} // namespace accelprops
