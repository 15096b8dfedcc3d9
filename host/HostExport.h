// Export macro of the host's own libraries.
//
// Every symbol declared in host/ is defined by the host application and
// imported by the plug-in. A host (or a stand-in for one) defines
// ZORVEL_HOST_BUILDING while it compiles its implementation of these
// declarations.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
# if defined(ZORVEL_HOST_BUILDING)
#  define ZORVEL_HOST_API __declspec(dllexport)
# else
#  define ZORVEL_HOST_API __declspec(dllimport)
# endif
#elif defined(__GNUC__)
# define ZORVEL_HOST_API __attribute__((visibility("default")))
#else
# define ZORVEL_HOST_API
#endif
