# CMake toolchain file: cross-build for 64-bit Windows with MinGW-w64 (posix threads
# flavour of the compiler) on Debian, tests run under Wine.
#
#   scripts/windows-deps build/windows-deps          # once: glog, GoogleTest, Boost link
#   cmake -S . -B build/windows -G Ninja \
#         --toolchain cmake/toolchains/mingw-w64-x86_64.cmake
#   cmake --build build/windows && ctest --test-dir build/windows
#
# Cache variables (all optional):
#   ZORVEL_WINDOWS_DEPS_PREFIX  prefix built by scripts/windows-deps (glog DLL, GTest/GMock,
#                               include/boost -> /usr/include/boost). Default:
#                               <source tree>/build/windows-deps/prefix, i.e. where
#                               `scripts/windows-deps build/windows-deps` installs. The
#                               environment variable of the same name is honoured too.
#   ZORVEL_WINE_PREFIX          WINEPREFIX used by the emulator (default <build>/wine-prefix).
#   ZORVEL_WINE_DLL_DIRS        extra directories (;-list) put on WINEPATH for every run.
#   ZORVEL_WINE_INIT_PREFIX     create the Wine prefix at configure time (default ON) so the
#                               first test / gtest_discover_tests call doesn't pay for it.
#
# Results (cache, for the project's use):
#   ZORVEL_MINGW_RUNTIME_DLLS   full paths of libstdc++-6.dll, libgcc_s_seh-1.dll and
#                               libwinpthread-1.dll (e.g. to install them next to the plug-in).
#   ZORVEL_MINGW_RUNTIME_DIRS   their directories.
#   ZORVEL_WINE_RUN             the generated emulator launcher (<build>/wine-run).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZORVEL_MINGW_TRIPLET x86_64-w64-mingw32)

# The -posix compilers use winpthreads (std::thread, std::mutex work); the -win32 ones don't.
set(CMAKE_C_COMPILER   ${ZORVEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZORVEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${ZORVEL_MINGW_TRIPLET}-windres)

# Variables that try_compile()/check_*() sub-projects must see too (this file is re-read
# there, with a different CMAKE_BINARY_DIR).
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZORVEL_WINDOWS_DEPS_PREFIX)

if(NOT DEFINED ZORVEL_WINDOWS_DEPS_PREFIX)
  if(DEFINED ENV{ZORVEL_WINDOWS_DEPS_PREFIX})
    set(_zorvel_deps_default "$ENV{ZORVEL_WINDOWS_DEPS_PREFIX}")
  else()
    get_filename_component(_zorvel_deps_default
      "${CMAKE_CURRENT_LIST_DIR}/../../build/windows-deps/prefix" ABSOLUTE)
  endif()
  set(ZORVEL_WINDOWS_DEPS_PREFIX "${_zorvel_deps_default}" CACHE PATH
    "Prefix with the Windows builds of glog/GoogleTest (from scripts/windows-deps)")
  unset(_zorvel_deps_default)
endif()
get_filename_component(ZORVEL_WINDOWS_DEPS_PREFIX "${ZORVEL_WINDOWS_DEPS_PREFIX}" ABSOLUTE)

# Search only the dependency prefix and the MinGW sysroot for headers, libraries and
# packages; programs (python, git, ...) come from the host.
set(CMAKE_FIND_ROOT_PATH "${ZORVEL_WINDOWS_DEPS_PREFIX}" "/usr/${ZORVEL_MINGW_TRIPLET}")
# Prefixes named in CMAKE_PREFIX_PATH hold Windows builds as well (an installed package of
# this project, say): they are find roots too, so that their packages are found.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (if a project uses it) must not see the host's .pc files either.
set(ENV{PKG_CONFIG_LIBDIR} "${ZORVEL_WINDOWS_DEPS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Boost is used header-only. scripts/windows-deps links <prefix>/include/boost to the host's
# /usr/include/boost, so FindBoost finds it through CMAKE_FIND_ROOT_PATH and only
# -isystem <prefix>/include is added (never -isystem /usr/include, which would shadow the
# MinGW C headers with glibc's). Don't let FindBoost pick up the host's BoostConfig.cmake.
set(Boost_NO_BOOST_CMAKE ON CACHE BOOL "")

# gtest_discover_tests(): list the tests at ctest time rather than as a POST_BUILD step,
# so a slow Wine start can't fail the build (an explicit DISCOVERY_MODE still wins).
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

get_property(_zorvel_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)

if(NOT _zorvel_in_try_compile AND NOT IS_DIRECTORY "${ZORVEL_WINDOWS_DEPS_PREFIX}")
  message(WARNING "ZORVEL_WINDOWS_DEPS_PREFIX=${ZORVEL_WINDOWS_DEPS_PREFIX} doesn't exist: "
    "run  scripts/windows-deps <dir>  and point ZORVEL_WINDOWS_DEPS_PREFIX at <dir>/prefix")
endif()

# --- MinGW runtime DLLs (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) --------
if(NOT _zorvel_in_try_compile AND NOT ZORVEL_MINGW_RUNTIME_DLLS)
  set(_dlls)
  set(_dirs)
  foreach(_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(
      COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
      OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _rc ERROR_QUIET)
    if(_rc EQUAL 0 AND IS_ABSOLUTE "${_path}" AND EXISTS "${_path}")
      get_filename_component(_path "${_path}" REALPATH)
      get_filename_component(_dir "${_path}" DIRECTORY)
      list(APPEND _dlls "${_path}")
      list(APPEND _dirs "${_dir}")
    else()
      message(WARNING "${CMAKE_CXX_COMPILER} doesn't know ${_dll}: "
        "is g++-mingw-w64-x86-64-posix installed? (scripts/windows-deps installs it)")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _dirs)
  if(_dlls)
    set(ZORVEL_MINGW_RUNTIME_DLLS "${_dlls}" CACHE STRING "MinGW runtime DLLs" FORCE)
    set(ZORVEL_MINGW_RUNTIME_DIRS "${_dirs}" CACHE STRING "MinGW runtime DLL directories" FORCE)
  endif()
  unset(_dlls)
  unset(_dirs)
  unset(_dll)
  unset(_dir)
  unset(_path)
  unset(_rc)
endif()

# --- Emulator: <build>/wine-run, a launcher for cmake/toolchains/wine-run.sh -----------------
# One path (not a list) so that add_test(), try_run() and gtest_discover_tests() all pass
# it through unchanged. It bakes in WINEPREFIX and the directories put on WINEPATH.
if(NOT _zorvel_in_try_compile)
  set(ZORVEL_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "WINEPREFIX for tests")
  set(ZORVEL_WINE_DLL_DIRS "" CACHE STRING "Extra directories (;-list) put on WINEPATH")
  option(ZORVEL_WINE_INIT_PREFIX "Create the Wine prefix at configure time" ON)
  set(ZORVEL_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run" CACHE INTERNAL "")
  set(_zorvel_dll_dirs
    ${ZORVEL_MINGW_RUNTIME_DIRS}
    "${ZORVEL_WINDOWS_DEPS_PREFIX}/bin"
    ${ZORVEL_WINE_DLL_DIRS})
  list(JOIN _zorvel_dll_dirs ":" _zorvel_dll_dirs)
  file(WRITE "${ZORVEL_WINE_RUN}.tmp"
"#!/bin/sh
# Generated by ${CMAKE_CURRENT_LIST_FILE}; edit that, not this.
: \"\${ZORVEL_WINE_PREFIX:=${ZORVEL_WINE_PREFIX}}\"
ZORVEL_WINE_DLL_DIRS=\"${_zorvel_dll_dirs}\${ZORVEL_WINE_DLL_DIRS:+:\$ZORVEL_WINE_DLL_DIRS}\"
: \"\${ZORVEL_WINE_SCAN_DIR:=${CMAKE_BINARY_DIR}}\"
export ZORVEL_WINE_PREFIX ZORVEL_WINE_DLL_DIRS ZORVEL_WINE_SCAN_DIR
exec \"${CMAKE_CURRENT_LIST_DIR}/wine-run.sh\" \"\$@\"
")
  file(COPY_FILE "${ZORVEL_WINE_RUN}.tmp" "${ZORVEL_WINE_RUN}" ONLY_IF_DIFFERENT)
  file(REMOVE "${ZORVEL_WINE_RUN}.tmp")
  file(CHMOD "${ZORVEL_WINE_RUN}" PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  unset(_zorvel_dll_dirs)

  if(ZORVEL_WINE_INIT_PREFIX AND NOT EXISTS "${ZORVEL_WINE_PREFIX}/.zorvel-wine-ready")
    message(STATUS "Creating the Wine prefix ${ZORVEL_WINE_PREFIX}")
    execute_process(COMMAND "${ZORVEL_WINE_RUN}" --init RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(WARNING "Could not create the Wine prefix (${_rc}); tests will not run. "
        "Is wine64 installed? (scripts/windows-deps installs it)")
    endif()
    unset(_rc)
  endif()
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
unset(_zorvel_in_try_compile)
