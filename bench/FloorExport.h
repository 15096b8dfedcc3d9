// Export macro of the floor library. The floor is a shared library built
// the way the plug-in is, so that both run from the same kind of code and
// reach the host through the same kind of calls.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
# if defined(ZORVEL_BENCH_FLOOR_BUILDING)
#  define ZORVEL_BENCH_FLOOR_API __declspec(dllexport)
# else
#  define ZORVEL_BENCH_FLOOR_API __declspec(dllimport)
# endif
#elif defined(__GNUC__)
# define ZORVEL_BENCH_FLOOR_API __attribute__((visibility("default")))
#else
# define ZORVEL_BENCH_FLOOR_API
#endif
