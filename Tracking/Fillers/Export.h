// Export macro of the plug-in library: the filler class is its only public
// symbol. Consumers of the library see dllimport on Windows.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
# if defined(ZORVEL_FILLERS_BUILDING)
#  define ZORVEL_FILLERS_API __declspec(dllexport)
# else
#  define ZORVEL_FILLERS_API __declspec(dllimport)
# endif
#elif defined(__GNUC__)
# define ZORVEL_FILLERS_API __attribute__((visibility("default")))
#else
# define ZORVEL_FILLERS_API
#endif
