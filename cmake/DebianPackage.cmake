# Debian packages, made by CPack's DEB generator from the install rules:
#
#   libzorvel-accelerators-filler1          component "library": the plug-in,
#       its headers and the host/ declarations, the CMake package and the
#       pkg-config files, with a shlibs file for its soname
#   libzorvel-accelerators-filler1-dbgsym   component "dbgsym": the plug-in's
#       debug file, under /usr/lib/debug/.build-id/ where gdb looks for it
#   zorvel-accel-props                      component "accel-props": the demo
#       host, its simulated host in a private directory, its manual page
#
#   cpack --preset release -G DEB       (or: cd build/release && cpack -G DEB)
#
# The Debian-only files (copyright and changelog of the library package,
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
set(ZORVEL_DEB_TOOL "zorvel-accel-props")

# The debug file under its build-id, read from the file at install time:
# /usr/lib/debug/.build-id/<first two hex digits>/<the rest>.debug. Only
# for the package (EXCLUDE_FROM_ALL); component "debug" has it beside the
# plug-in for the archives and plain installs.
if(CMAKE_READELF AND CMAKE_OBJCOPY AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    install(CODE "
        set(_debug \"$<TARGET_FILE:zorvel_accelerators_filler>.debug\")
        execute_process(COMMAND \"${CMAKE_READELF}\" -n \"\${_debug}\"
            OUTPUT_VARIABLE _notes RESULT_VARIABLE _rc)
        if(NOT _rc EQUAL 0 OR NOT _notes MATCHES \"Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)\")
            message(FATAL_ERROR \"no build-id in \${_debug}\")
        endif()
        file(INSTALL \"\${_debug}\"
            DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/\${CMAKE_MATCH_1}\"
            RENAME \"\${CMAKE_MATCH_2}.debug\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)"
        COMPONENT dbgsym EXCLUDE_FROM_ALL)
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

install(FILES "${_debian}/copyright" "${_changelog}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${ZORVEL_DEB_LIBRARY}"
    COMPONENT debian-library EXCLUDE_FROM_ALL)
install(FILES "${_debian}/${ZORVEL_DEB_LIBRARY}.lintian-overrides"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME "${ZORVEL_DEB_LIBRARY}"
    COMPONENT debian-library EXCLUDE_FROM_ALL)
# The debug package's documentation is the library package's, on which it
# depends.
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc\")
    file(CREATE_LINK ${ZORVEL_DEB_LIBRARY}
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/${ZORVEL_DEB_LIBRARY}-dbgsym\"
        SYMBOLIC)"
    COMPONENT dbgsym EXCLUDE_FROM_ALL)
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
# finds the plug-in that accel-props needs in the library package's tree
# beside it (named after its group "lib", DebianPackageConfig.cmake.in), and the
# simulated host through accel-props' run path. It finds no dependency
# information for the plug-in there, which is why the tool's Depends names
# the library package itself (cpack runs dpkg-shlibdeps with
# --ignore-missing-info), and no library at all for the plug-in's
# libzorvel-host.so, which the host application provides: neither
# zorvel-host is a Debian package's, and neither adds to Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "../lib/usr/${CMAKE_INSTALL_LIBDIR}")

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
# The shlibs file names the soname: a later 1.x serves what was built
# against this one (the binary interface is checked against a baseline). The
# ldconfig trigger refreshes the linker cache, as for any public library.
get_target_property(_output_name zorvel_accelerators_filler OUTPUT_NAME)
set(ZORVEL_SHLIBS_NAME "${_output_name}")
configure_file("${_debian}/shlibs.in" "${PROJECT_BINARY_DIR}/packaging/shlibs" @ONLY)
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA "${PROJECT_BINARY_DIR}/packaging/shlibs;${_debian}/triggers")

set(CPACK_DEBIAN_DBGSYM_PACKAGE_NAME "${ZORVEL_DEB_LIBRARY}-dbgsym")
set(CPACK_DEBIAN_DBGSYM_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DBGSYM_PACKAGE_DEPENDS "${ZORVEL_DEB_LIBRARY} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DBGSYM_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DBGSYM_DESCRIPTION "debug symbols for ${ZORVEL_DEB_LIBRARY}
The debug information of the Zorvel accelerators filler plug-in, which gdb
finds through the library's build-id.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME "${ZORVEL_DEB_TOOL}")
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
# The plug-in of the very build that accel-props was built with.
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${ZORVEL_DEB_LIBRARY} (= ${PROJECT_VERSION})")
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

set(ZORVEL_DEB_COMPONENTS library debian-library dbgsym)
if(TARGET accel-props)
    list(APPEND ZORVEL_DEB_COMPONENTS accel-props debian-tool)
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/DebianPackageConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/DebianPackageConfig.cmake" @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/DebianPackageConfig.cmake")
