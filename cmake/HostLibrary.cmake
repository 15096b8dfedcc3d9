# Zorvel::HostLibrary: the host application's library zorvel-host, which
# defines what host/ declares. The plug-in (and the benchmarks' floor, built
# like it) link it through this target alone.
#
# Linked by name, not as a target, so that the installed package leaves that
# library to the host application that loads the plug-in. It is looked for
# in ZORVEL_HOST_LIBRARY_DIR, or else in the simulated host's directory of
# this build, whose library carries the same name. With neither (a build of
# the plug-in alone), ELF links no host library: the plug-in's host symbols
# bind when the host application, which holds them, loads it. A Windows DLL
# needs the import library at link time, so there the directory is required.

add_library(zorvel_host_library INTERFACE)
add_library(Zorvel::HostLibrary ALIAS zorvel_host_library)

if(ZORVEL_HOST_LIBRARY_DIR)
    set(_host_dir "${ZORVEL_HOST_LIBRARY_DIR}")
elseif(ZORVEL_SIMHOST)
    # Where simhost/ puts its library; it is built first (simhost/CMakeLists.txt).
    set(_host_dir "${PROJECT_BINARY_DIR}/simhost")
    get_property(_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
elseif(WIN32)
    message(FATAL_ERROR "The plug-in links the host's import library zorvel-host: set "
                        "ZORVEL_HOST_LIBRARY_DIR to its directory, or build a part that "
                        "builds the simulated host (BUILD_TESTING, ZORVEL_BUILD_DEMO)")
else()
    message(STATUS "Host library: none; the plug-in's host symbols bind when the host loads it")
    return()
endif()

target_link_libraries(zorvel_host_library INTERFACE zorvel-host)
if(MINGW)
    # MinGW's linker orders the DLL's import directory by the file names of
    # the import libraries as it opened them: a directory relative to where
    # the plug-in's link runs keeps the build tree's location out of the
    # DLL's bytes.
    if(CMAKE_GENERATOR MATCHES "Ninja")
        set(_link_dir "${CMAKE_BINARY_DIR}")
    else()
        set(_link_dir "${PROJECT_BINARY_DIR}/Tracking/Fillers")
    endif()
    file(RELATIVE_PATH _relative "${_link_dir}" "${_host_dir}")
    if(_multi_config AND NOT ZORVEL_HOST_LIBRARY_DIR)
        string(APPEND _relative "/$<CONFIG>")
    endif()
    target_link_options(zorvel_host_library INTERFACE "-L${_relative}")
else()
    if(_multi_config AND NOT ZORVEL_HOST_LIBRARY_DIR)
        string(APPEND _host_dir "/$<CONFIG>")
    endif()
    target_link_directories(zorvel_host_library INTERFACE "${_host_dir}")
endif()
