// Export macro of the simulated host's own control interface.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
# if defined(ZORVEL_HOST_BUILDING)
#  define SIMHOST_API __declspec(dllexport)
# else
#  define SIMHOST_API __declspec(dllimport)
# endif
#elif defined(__GNUC__)
# define SIMHOST_API __attribute__((visibility("default")))
#else
# define SIMHOST_API
#endif
