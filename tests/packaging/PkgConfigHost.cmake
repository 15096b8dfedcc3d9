# Builds tests/consumer's host (its library zorvel-host, its program and its
# diagnostics that record it with the host profile recorder) with the
# compiler and nothing but what `pkg-config --cflags --libs` says of the
# packages in PREFIX, as a Meson, autotools or make build would, and runs
# both programs. Only PREFIX's pkg-config directory is searched. With
# SYSROOT, the files are unpacked packages whose prefix is SYSROOT/usr,
# whose .pc files name /usr: pkg-config's sysroot leads their paths there.
# The linker drops a library that nothing before it needs (--as-needed,
# as in Debian's default flags), so the host's library comes after the
# libraries whose symbols it defines.
#
#   cmake -DPREFIX=<prefix> [-DSYSROOT=<dir>] -DPCDIR=<pkg-config dir, relative to PREFIX>
#         -DPKG_CONFIG=<pkg-config> -DCXX=<compiler> -DFLAGS=<compile and link flags>
#         -DCONSUMER=<tests/consumer> -DHERE=<tests/packaging> -DWORK=<dir>
#         -P PkgConfigHost.cmake

foreach(var PREFIX PCDIR CXX CONSUMER HERE WORK)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is required")
    endif()
endforeach()
if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config not found (Debian: apt-get install pkgconf)")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")

# PKG_CONFIG_LIBDIR replaces the default search path: the system's .pc
# files (and an installed copy of this package) stay out of it.
set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/${PCDIR}")
unset(ENV{PKG_CONFIG_PATH})
if(SYSROOT)
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "${SYSROOT}")
endif()
function(pkg_config out)
    execute_process(COMMAND "${PKG_CONFIG}" ${ARGN} OUTPUT_VARIABLE output
        ERROR_VARIABLE errors RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "pkg-config ${ARGN} failed:\n${errors}")
    endif()
    message(STATUS "pkg-config ${ARGN}: ${output}")
    separate_arguments(output UNIX_COMMAND "${output}")
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

function(run what)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}"
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${what} failed:\n${command}\n${output}")
    endif()
    message(STATUS "${what}: ok\n${output}")
endfunction()

pkg_config(version --modversion zorvel-accelerators-filler)
pkg_config(host_flags --cflags zorvel-host-interface)
pkg_config(filler_flags --cflags --libs zorvel-accelerators-filler)
pkg_config(recorder_flags --cflags --libs zorvel-host-profile)
# The variables lead into PREFIX itself, whatever its path.
file(REAL_PATH "${PREFIX}" real_prefix)
set(libdirs "${WORK}")
foreach(module IN ITEMS zorvel-accelerators-filler zorvel-host-profile)
    pkg_config(libdir --variable=libdir ${module})
    file(REAL_PATH "${libdir}" libdir)
    string(FIND "${libdir}" "${real_prefix}/" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "${module}: libdir ${libdir} is not inside ${real_prefix}")
    endif()
    list(APPEND libdirs "${libdir}")
endforeach()

set(common -std=c++17 -fvisibility=hidden -fvisibility-inlines-hidden -Wall -Wextra -Werror
    -Wl,--as-needed ${flags} -I "${HERE}" -I "${CONSUMER}/host")
run("compiling the host library zorvel-host"
    "${CXX}" ${common} -fPIC -shared -DZORVEL_HOST_BUILDING ${host_flags}
    "${CONSUMER}/host/ConsumerHost.cpp" -Wl,-soname,libzorvel-host.so -o libzorvel-host.so)
run("compiling and linking the host program"
    "${CXX}" ${common} "${CONSUMER}/main.cpp" -o consumer ${filler_flags} -L. -lzorvel-host)
run("compiling and linking the host's diagnostics"
    "${CXX}" ${common} "${CONSUMER}/record.cpp" -o record ${recorder_flags} -L. -lzorvel-host)
list(JOIN libdirs ":" library_path)
set(ENV{LD_LIBRARY_PATH} "${library_path}")
run("running the host program" "${WORK}/consumer")
run("recording the host" "${WORK}/record" "${WORK}/host-profile.json")
