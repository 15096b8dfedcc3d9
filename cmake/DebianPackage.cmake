# Debian packages, made by CPack's DEB generator from the install rules:
#
#   libzorvel-accelerators-filler1          component "library": the plug-in,
#       its headers and the host/ declarations, the CMake package and the
#       pkg-config files, with a shlibs file for its soname
#   libzorvel-accelerators-filler1-dbgsym   component "dbgsym": the plug-in's
#       debug file, under /usr/lib/debug/.build-id/ where gdb looks for it
#   libzorvel-host-profile1                 component "recorder": the host
#       profile recorder, its headers, CMake package, pkg-config file and the
#       profile schema, with a shlibs file for its soname
#   libzorvel-host-profile1-dbgsym          component "recorder-dbgsym": the
#       recorder's debug file, the same way
#   zorvel-accel-props                      component "accel-props": the demo
#       host, its simulated host in a private directory, its manual page
#
#   cpack --preset release -G DEB       (or: cd build/release && cpack -G DEB)
#
# The Debian-only files (copyright and changelog of the library packages,
# lintian overrides) are components of their own that only the packages
# take (cmake/DebianPackageConfig.cmake.in groups them), so the archives and
# plain installs stay as they were. Depends comes from dpkg-shlibdeps, the
# version from the project, and every time in the packages from the date of
# packaging/debian/changelog's latest entry (SOURCE_DATE_EPOCH, as
# dpkg-buildpackage sets it), so that they are the same bytes from any
# folder. Linux only; needs dpkg-dev (dpkg-shlibdeps) and file.

if(WIN32 OR APPLE)
    return()
endif()

set(_debian "${PROJECT_SOURCE_DIR}/packaging/debian")
set(ZORVEL_DEB_LIBRARY "libzorvel-accelerators-filler${PROJECT_VERSION_MAJOR}")
set(ZORVEL_DEB_RECORDER "libzorvel-host-profile${PROJECT_VERSION_MAJOR}")
set(ZORVEL_DEB_TOOL "zorvel-accel-props")

# The debug files under their build-ids, read from the files at install
# time: /usr/lib/debug/.build-id/<first two hex digits>/<the rest>.debug.
# Only for the packages (EXCLUDE_FROM_ALL); component "debug" has them
# beside the libraries for the archives and plain installs.
if(CMAKE_READELF AND CMAKE_OBJCOPY AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    foreach(_pair IN ITEMS "zorvel_accelerators_filler:dbgsym" "zorvel_host_profile:recorder-dbgsym")
        string(REPLACE ":" ";" _pair "${_pair}")
        list(GET _pair 0 _target)
        list(GET _pair 1 _component)
        install(CODE "
            set(_debug \"$<TARGET_FILE:${_target}>.debug\")
            execute_process(COMMAND \"${CMAKE_READELF}\" -n \"\${_debug}\"
                OUTPUT_VARIABLE _notes RESULT_VARIABLE _rc)
            if(NOT _rc EQUAL 0 OR NOT _notes MATCHES \"Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)\")
                message(FATAL_ERROR \"no build-id in \${_debug}\")
            endif()
            file(INSTALL \"\${_debug}\"
                DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/\${CMAKE_MATCH_1}\"
                RENAME \"\${CMAKE_MATCH_2}.debug\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)"
            COMPONENT ${_component} EXCLUDE_FROM_ALL)
    endforeach()
endif()

# The changelog, compressed as Debian wants it: without a name or time in the
# gzip header (-n), so the same bytes each time.
find_program(ZORVEL_GZIP NAMES gzip REQUIRED)
set(_changelog "${PROJECT_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(OUTPUT "${_changelog}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/packaging"
    COMMAND "${ZORVEL_GZIP}" -9n -c "${_debian}/changelog" > "${_changelog}"
    DEPENDS "${_debian}/changelog"
    COMMENT "Compressing the Debian changelog")
add_custom_target(zorvel_debian_changelog ALL DEPENDS "${_changelog}")

# Each library package: copyright, changelog and lintian overrides; its
# debug package's documentation is the library package's, on which it
# depends.
foreach(_pair IN ITEMS "${ZORVEL_DEB_LIBRARY}:debian-library:dbgsym"
                       "${ZORVEL_DEB_RECORDER}:debian-recorder:recorder-dbgsym")
    string(REPLACE ":" ";" _pair "${_pair}")
    list(GET _pair 0 _package)
    list(GET _pair 1 _component)
    list(GET _pair 2 _dbgsym)
    install(FILES "${_debian}/copyright" "${_changelog}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${_package}"
        COMPONENT ${_component} EXCLUDE_FROM_ALL)
    install(FILES "${_debian}/${_package}.lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME "${_package}"
        COMPONENT ${_component} EXCLUDE_FROM_ALL)
    install(CODE "
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc\")
        file(CREATE_LINK ${_package}
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/${_package}-dbgsym\"
            SYMBOLIC)"
        COMPONENT ${_dbgsym} EXCLUDE_FROM_ALL)
endforeach()
if(TARGET accel-props)
    install(FILES "${_debian}/${ZORVEL_DEB_TOOL}.lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME "${ZORVEL_DEB_TOOL}"
        COMPONENT debian-tool EXCLUDE_FROM_ALL)
    install(FILES "${_changelog}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${ZORVEL_DEB_TOOL}"
        COMPONENT debian-tool EXCLUDE_FROM_ALL)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_SOURCE "zorvel-accelerators-filler")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zorvel developers <dev@zorvel.invalid>")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps runs in the staging tree of the package being made: it
# finds the plug-in and the recorder that accel-props needs in the library
# packages' trees beside it (named after their groups "lib" and "recorder",
# DebianPackageConfig.cmake.in), and the simulated host through accel-props'
# run path. It finds no dependency information for the two libraries there
# (their shlibs files are in the packages' control archives, which it does
# not read; cpack runs it with --ignore-missing-info), which is why the
# tool's Depends names the two library packages itself, and no library at
# all for the libraries' libzorvel-host.so, which the host application
# provides: neither zorvel-host is a Debian package's, and neither adds to
# Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    "../lib/usr/${CMAKE_INSTALL_LIBDIR}" "../recorder/usr/${CMAKE_INSTALL_LIBDIR}")

set(CPACK_DEBIAN_LIB_PACKAGE_NAME "${ZORVEL_DEB_LIBRARY}")
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIB_DESCRIPTION "Zorvel usage-tracking filler for hardware video accelerators
A plug-in for the usage-tracking layer of the Zorvel video application. Its
one class, Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller, reports
whether Intel Media hardware, NVIDIA NVENC and NVDEC and AMD AMF are
available and enabled in the host's media core.

The package holds the shared library, its headers and the declarations of
the host interfaces it calls, its CMake package (ZorvelAcceleratorsFiller)
and its pkg-config files (zorvel-accelerators-filler, zorvel-host-interface).
The plug-in imports the host's symbols from libzorvel-host.so, which the
host application provides.")
# Each library package's shlibs file names its soname: a later 1.x serves
# what was built against this one (the plug-in's binary interface is checked
# against a baseline, the recorder's is one function). The ldconfig trigger
# refreshes the linker cache, as for any public library.
foreach(_pair IN ITEMS "zorvel_accelerators_filler:${ZORVEL_DEB_LIBRARY}:LIB"
                       "zorvel_host_profile:${ZORVEL_DEB_RECORDER}:RECORDER")
    string(REPLACE ":" ";" _pair "${_pair}")
    list(GET _pair 0 _target)
    list(GET _pair 1 ZORVEL_SHLIBS_PACKAGE)
    list(GET _pair 2 _group)
    get_target_property(ZORVEL_SHLIBS_NAME ${_target} OUTPUT_NAME)
    set(_shlibs "${PROJECT_BINARY_DIR}/packaging/${ZORVEL_SHLIBS_PACKAGE}/shlibs")
    configure_file("${_debian}/shlibs.in" "${_shlibs}" @ONLY)
    set(CPACK_DEBIAN_${_group}_PACKAGE_CONTROL_EXTRA "${_shlibs};${_debian}/triggers")
endforeach()

set(CPACK_DEBIAN_DBGSYM_PACKAGE_NAME "${ZORVEL_DEB_LIBRARY}-dbgsym")
set(CPACK_DEBIAN_DBGSYM_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DBGSYM_PACKAGE_DEPENDS "${ZORVEL_DEB_LIBRARY} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DBGSYM_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DBGSYM_DESCRIPTION "debug symbols for ${ZORVEL_DEB_LIBRARY}
The debug information of the Zorvel accelerators filler plug-in, which gdb
finds through the library's build-id.")

set(CPACK_DEBIAN_RECORDER_PACKAGE_NAME "${ZORVEL_DEB_RECORDER}")
set(CPACK_DEBIAN_RECORDER_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RECORDER_DESCRIPTION "host profile recorder of the Zorvel accelerators filler
A library for the Zorvel video application's diagnostics: RecordHostProfile
asks the host's media core what the accelerators properties filler asks it
and writes the answers as a host profile, which accel-props replays and
explains on another machine.

The package holds the shared library, its headers, its CMake package
(ZorvelHostProfileRecorder), its pkg-config file (zorvel-host-profile) and
the profile schema. The recorder imports the host's symbols from
libzorvel-host.so, which the host application provides.")

set(CPACK_DEBIAN_DEBUG-RECORDER_PACKAGE_NAME "${ZORVEL_DEB_RECORDER}-dbgsym")
set(CPACK_DEBIAN_DEBUG-RECORDER_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DEBUG-RECORDER_PACKAGE_DEPENDS "${ZORVEL_DEB_RECORDER} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEBUG-RECORDER_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEBUG-RECORDER_DESCRIPTION "debug symbols for ${ZORVEL_DEB_RECORDER}
The debug information of the Zorvel host profile recorder, which gdb finds
through the library's build-id.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME "${ZORVEL_DEB_TOOL}")
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
# The plug-in and the recorder of the very build that accel-props was built
# with.
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS
    "${ZORVEL_DEB_LIBRARY} (= ${PROJECT_VERSION}), ${ZORVEL_DEB_RECORDER} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TOOL_DESCRIPTION "demo host of the Zorvel accelerators filler
accel-props loads the accelerators properties filler the way the Zorvel
video application does, runs it against a simulated host set up from a JSON
host profile (or a built-in machine) and prints the eight properties, with
the host calls and the reasons on request. It replays host profiles recorded
on other machines.

The simulated host is installed in a private directory, where it cannot be
taken for the host application's library of the same name.")

# SOURCE_DATE_EPOCH for cpack: the date of the changelog's latest entry,
# unless the environment sets one.
find_program(ZORVEL_DPKG_PARSECHANGELOG NAMES dpkg-parsechangelog)
set(ZORVEL_DEB_SOURCE_DATE_EPOCH "")
if(ZORVEL_DPKG_PARSECHANGELOG)
    execute_process(COMMAND "${ZORVEL_DPKG_PARSECHANGELOG}" -l "${_debian}/changelog" -STimestamp
        OUTPUT_VARIABLE ZORVEL_DEB_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_debian}/changelog")

set(ZORVEL_DEB_COMPONENTS library debian-library dbgsym recorder debian-recorder recorder-dbgsym)
if(TARGET accel-props)
    list(APPEND ZORVEL_DEB_COMPONENTS accel-props debian-tool)
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/DebianPackageConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/DebianPackageConfig.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/DebianPackageConfig.cmake")
