// ZORVEL_HOST_API marks what host/ declares as the host library's own: the
// host exports it and the plug-in imports it. The host's library defines
// ZORVEL_HOST_BUILDING while it compiles its implementation of host/.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
# ifdef ZORVEL_HOST_BUILDING
#  define ZORVEL_HOST_API __declspec(dllexport)
# else
#  define ZORVEL_HOST_API __declspec(dllimport)
# endif
#else
# define ZORVEL_HOST_API __attribute__((visibility("default")))
#endif
