# Release archives with CPack, from the install rules:
#   <name>-<version>-<system>.tar.gz|.zip        components "library" and
#       "library-dev": the stripped plug-in (and import library), headers,
#       the CMake package, pkg-config files, SHA256SUMS
#   <name>-<version>-<system>-debug.tar.gz|.zip  component "debug": the
#       debug information, to unpack into the same prefix
#   <name>-<version>-<system>-recorder.tar.gz|.zip  components "recorder" and
#       "recorder-dev": the host profile recorder for the host's diagnostics
#   zorvel-accel-props-<version>-win64.zip          component "accel-props",
#       on Windows: the demo host in a folder of its own
# each with a <archive>.sha256 beside it. TGZ on Linux, ZIP on Windows:
#   cpack --preset release            (or: cd build/release && cpack)
#   cpack --preset windows-release

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME win64)
else()
    set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VENDOR "Zorvel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_SOURCE_GENERATOR "")

# One archive per group; the plug-in's under the plain name.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library library-dev debug recorder recorder-dev)
set(CPACK_COMPONENT_LIBRARY_GROUP plugin)
set(CPACK_COMPONENT_LIBRARY-DEV_GROUP plugin)
set(CPACK_COMPONENT_DEBUG_GROUP debug)
set(CPACK_COMPONENT_RECORDER_GROUP recorder)
set(CPACK_COMPONENT_RECORDER-DEV_GROUP recorder)
set(_archive "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}")
if(NOT CPACK_SYSTEM_NAME)
    set(_archive "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CMAKE_SYSTEM_NAME}")
endif()
set(CPACK_ARCHIVE_PLUGIN_FILE_NAME "${_archive}")
set(CPACK_ARCHIVE_DEBUG_FILE_NAME "${_archive}-debug")
set(CPACK_ARCHIVE_RECORDER_FILE_NAME "${_archive}-recorder")
# accel-props' own archive where it has one (Windows: InstallAccelProps.cmake).
if(ZORVEL_ACCEL_PROPS_ARCHIVE)
    list(APPEND CPACK_COMPONENTS_ALL accel-props)
    set(CPACK_COMPONENT_ACCEL-PROPS_GROUP accel-props)
    set(CPACK_ARCHIVE_ACCEL-PROPS_FILE_NAME "zorvel-accel-props-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
endif()

include(DebianPackage)
include(CPack)
