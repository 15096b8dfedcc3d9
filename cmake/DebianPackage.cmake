# Debian packages, made by CPack's DEB generator from the install rules, each
# library split as Debian splits its own:
#
#   libzorvel-accelerators-filler1          component "library": the plug-in's
#       shared object, with a shlibs file for its soname
#   libzorvel-accelerators-filler-dev       component "library-dev": its
#       headers and the host/ declarations, the link to the library, the
#       CMake package and the pkg-config files
#   libzorvel-accelerators-filler1-dbgsym   component "dbgsym": the plug-in's
#       debug file, under /usr/lib/debug/.build-id/ where gdb looks for it
#   libzorvel-host-profile1, libzorvel-host-profile-dev,
#   libzorvel-host-profile1-dbgsym          components "recorder",
#       "recorder-dev" and "recorder-dbgsym": the host profile recorder the
#       same way (its -dev with the profile schema)
#   zorvel-accel-props                      component "accel-props": the demo
#       host, its simulated host in a private directory, its manual page
#
#   cpack --preset release -G DEB       (or: cd build/release && cpack -G DEB)
#
# The Debian-only files (copyright and changelog of the library packages,
# lintian overrides, the documentation links of the -dev and -dbgsym
# packages) are components of their own that only the packages take
# (cmake/DebianPackageConfig.cmake.in groups them), so the archives and
# plain installs stay as they were. A runtime package's Depends comes from
# dpkg-shlibdeps, a -dev package's names its runtime package at this version
# (and Boost's headers, which host/ includes); the version comes from the
# project, and every time in the packages from the date of
# packaging/debian/changelog's latest entry (SOURCE_DATE_EPOCH, as
# dpkg-buildpackage sets it), so that they are the same bytes from any
# folder. Linux only; needs dpkg-dev (dpkg-shlibdeps) and file.

if(WIN32 OR APPLE)
    return()
endif()

set(_debian "${PROJECT_SOURCE_DIR}/packaging/debian")
set(ZORVEL_DEB_LIBRARY "libzorvel-accelerators-filler${PROJECT_VERSION_MAJOR}")
set(ZORVEL_DEB_LIBRARY_DEV "libzorvel-accelerators-filler-dev")
set(ZORVEL_DEB_RECORDER "libzorvel-host-profile${PROJECT_VERSION_MAJOR}")
set(ZORVEL_DEB_RECORDER_DEV "libzorvel-host-profile-dev")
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

# Each runtime package: copyright, changelog and lintian overrides. Its
# -dev and -dbgsym packages depend on it at this very version, so their
# documentation is a link to its own (and the -dev one has lintian
# overrides of its own).
foreach(_pair IN ITEMS "${ZORVEL_DEB_LIBRARY}:debian-library:dbgsym:${ZORVEL_DEB_LIBRARY_DEV}:debian-library-dev"
                       "${ZORVEL_DEB_RECORDER}:debian-recorder:recorder-dbgsym:${ZORVEL_DEB_RECORDER_DEV}:debian-recorder-dev")
    string(REPLACE ":" ";" _pair "${_pair}")
    list(GET _pair 0 _package)
    list(GET _pair 1 _component)
    list(GET _pair 2 _dbgsym)
    list(GET _pair 3 _dev_package)
    list(GET _pair 4 _dev_component)
    install(FILES "${_debian}/copyright" "${_changelog}"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${_package}"
        COMPONENT ${_component} EXCLUDE_FROM_ALL)
    foreach(_overridden IN ITEMS "${_package}:${_component}" "${_dev_package}:${_dev_component}")
        string(REPLACE ":" ";" _overridden "${_overridden}")
        list(GET _overridden 0 _name)
        list(GET _overridden 1 _in)
        install(FILES "${_debian}/${_name}.lintian-overrides"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME "${_name}"
            COMPONENT ${_in} EXCLUDE_FROM_ALL)
    endforeach()
    foreach(_linked IN ITEMS "${_package}-dbgsym:${_dbgsym}" "${_dev_package}:${_dev_component}")
        string(REPLACE ":" ";" _linked "${_linked}")
        list(GET _linked 0 _name)
        list(GET _linked 1 _in)
        install(CODE "
            file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc\")
            file(CREATE_LINK ${_package}
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/${_name}\"
                SYMBOLIC)"
            COMPONENT ${_in} EXCLUDE_FROM_ALL)
    endforeach()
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
# finds the plug-in and the recorder that accel-props needs in the runtime
# packages' trees beside it (named after their groups "filler-lib" and
# "recorder-lib", below), and the simulated host through accel-props'
# run path. It finds no dependency information for the two libraries there
# (their shlibs files are in the packages' control archives, which it does
# not read; cpack runs it with --ignore-missing-info), which is why the
# tool's Depends names the two library packages itself, and no library at
# all for the libraries' libzorvel-host.so, which the host application
# provides: neither zorvel-host is a Debian package's, and neither adds to
# Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    "../filler-lib/usr/${CMAKE_INSTALL_LIBDIR}" "../recorder-lib/usr/${CMAKE_INSTALL_LIBDIR}")

# The packages' groups, each of its components (no group's name begins
# with another's: CPack 3.25 then packs the longer one's files into neither
# package), and the Debian settings of each group.
set(ZORVEL_DEB_GROUPS "")
macro(_zorvel_deb_group group package section)
    foreach(_component IN ITEMS ${ARGN})
        string(TOUPPER "${_component}" _component)
        string(APPEND ZORVEL_DEB_GROUPS "    set(CPACK_COMPONENT_${_component}_GROUP ${group})\n")
    endforeach()
    string(TOUPPER "${group}" _group)
    set(CPACK_DEBIAN_${_group}_PACKAGE_NAME "${package}")
    set(CPACK_DEBIAN_${_group}_PACKAGE_SECTION ${section})
endmacro()

_zorvel_deb_group(filler-lib "${ZORVEL_DEB_LIBRARY}" libs library debian-library)
set(CPACK_DEBIAN_FILLER-LIB_DESCRIPTION "Zorvel usage-tracking filler for hardware video accelerators
A plug-in for the usage-tracking layer of the Zorvel video application. Its
one class, Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller, reports
whether Intel Media hardware, NVIDIA NVENC and NVDEC and AMD AMF are
available and enabled in the host's media core.

The package holds the shared library, which the host application loads. It
imports the host's symbols from libzorvel-host.so, which the host
application provides.")

_zorvel_deb_group(filler-dev "${ZORVEL_DEB_LIBRARY_DEV}" libdevel library-dev debian-library-dev)
set(CPACK_DEBIAN_FILLER-DEV_PACKAGE_DEPENDS "${ZORVEL_DEB_LIBRARY} (= ${PROJECT_VERSION}), libboost-dev (>= 1.71)")
set(CPACK_DEBIAN_FILLER-DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_FILLER-DEV_DESCRIPTION "Zorvel usage-tracking filler for hardware video accelerators (development files)
The files that the Zorvel video application is built against to load the
accelerators properties filler: its headers and the declarations of the
host interfaces it calls (which hold host objects in Boost's
intrusive_ptr), the link to the shared library, its CMake package
(ZorvelAcceleratorsFiller) and its pkg-config files
(zorvel-accelerators-filler, zorvel-host-interface).")

_zorvel_deb_group(filler-dbgsym "${ZORVEL_DEB_LIBRARY}-dbgsym" debug dbgsym)
set(CPACK_DEBIAN_FILLER-DBGSYM_PACKAGE_DEPENDS "${ZORVEL_DEB_LIBRARY} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_FILLER-DBGSYM_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_FILLER-DBGSYM_DESCRIPTION "debug symbols for ${ZORVEL_DEB_LIBRARY}
The debug information of the Zorvel accelerators filler plug-in, which gdb
finds through the library's build-id.")

_zorvel_deb_group(recorder-lib "${ZORVEL_DEB_RECORDER}" libs recorder debian-recorder)
set(CPACK_DEBIAN_RECORDER-LIB_DESCRIPTION "host profile recorder of the Zorvel accelerators filler
A library for the Zorvel video application's diagnostics: RecordHostProfile
asks the host's media core what the accelerators properties filler asks it
and writes the answers as a host profile, which accel-props replays and
explains on another machine.

The package holds the shared library. It imports the host's symbols from
libzorvel-host.so, which the host application provides.")

_zorvel_deb_group(recorder-dev "${ZORVEL_DEB_RECORDER_DEV}" libdevel recorder-dev debian-recorder-dev)
set(CPACK_DEBIAN_RECORDER-DEV_PACKAGE_DEPENDS "${ZORVEL_DEB_RECORDER} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_RECORDER-DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_RECORDER-DEV_DESCRIPTION "host profile recorder of the Zorvel accelerators filler (development files)
The files that the Zorvel video application's diagnostics are built against
to record its media core: the recorder's headers, the link to the shared
library, its CMake package (ZorvelHostProfileRecorder), its pkg-config file
(zorvel-host-profile) and the schema of the profiles it records.")

_zorvel_deb_group(recorder-dbgsym "${ZORVEL_DEB_RECORDER}-dbgsym" debug recorder-dbgsym)
set(CPACK_DEBIAN_RECORDER-DBGSYM_PACKAGE_DEPENDS "${ZORVEL_DEB_RECORDER} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_RECORDER-DBGSYM_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_RECORDER-DBGSYM_DESCRIPTION "debug symbols for ${ZORVEL_DEB_RECORDER}
The debug information of the Zorvel host profile recorder, which gdb finds
through the library's build-id.")

# Each runtime package's shlibs file names its soname: a later 1.x serves
# what was built against this one (the plug-in's binary interface is checked
# against a baseline, the recorder's is one function). The ldconfig trigger
# refreshes the linker cache, as for any public library.
foreach(_pair IN ITEMS "zorvel_accelerators_filler:${ZORVEL_DEB_LIBRARY}:FILLER-LIB"
                       "zorvel_host_profile:${ZORVEL_DEB_RECORDER}:RECORDER-LIB")
    string(REPLACE ":" ";" _pair "${_pair}")
    list(GET _pair 0 _target)
    list(GET _pair 1 ZORVEL_SHLIBS_PACKAGE)
    list(GET _pair 2 _group)
    get_target_property(ZORVEL_SHLIBS_NAME ${_target} OUTPUT_NAME)
    set(_shlibs "${PROJECT_BINARY_DIR}/packaging/${ZORVEL_SHLIBS_PACKAGE}/shlibs")
    configure_file("${_debian}/shlibs.in" "${_shlibs}" @ONLY)
    set(CPACK_DEBIAN_${_group}_PACKAGE_CONTROL_EXTRA "${_shlibs};${_debian}/triggers")
endforeach()

_zorvel_deb_group(tool "${ZORVEL_DEB_TOOL}" utils accel-props debian-tool)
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

set(ZORVEL_DEB_COMPONENTS library debian-library library-dev debian-library-dev dbgsym
    recorder debian-recorder recorder-dev debian-recorder-dev recorder-dbgsym)
if(TARGET accel-props)
    list(APPEND ZORVEL_DEB_COMPONENTS accel-props debian-tool)
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/DebianPackageConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/DebianPackageConfig.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/DebianPackageConfig.cmake")
