# Release archives with CPack, from the install rules of Install.cmake:
#   <name>-<version>-<system>.tar.gz|.zip        component "library": the
#       stripped plug-in (and import library), headers, the CMake package
#   <name>-<version>-<system>-debug.tar.gz|.zip  component "debug": its
#       debug information, to unpack into the same prefix
#   <name>-<version>-<system>-recorder.tar.gz|.zip  component "recorder":
#       the host profile recorder for the host's diagnostics, the same way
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

# One archive per component; the library's under the plain name.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library debug recorder)
set(_archive "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}")
if(NOT CPACK_SYSTEM_NAME)
    set(_archive "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CMAKE_SYSTEM_NAME}")
endif()
set(CPACK_ARCHIVE_LIBRARY_FILE_NAME "${_archive}")
set(CPACK_ARCHIVE_DEBUG_FILE_NAME "${_archive}-debug")
set(CPACK_ARCHIVE_RECORDER_FILE_NAME "${_archive}-recorder")
# accel-props' own archive where it has one (Windows: InstallAccelProps.cmake).
if(ZORVEL_ACCEL_PROPS_ARCHIVE)
    list(APPEND CPACK_COMPONENTS_ALL accel-props)
    set(CPACK_ARCHIVE_ACCEL-PROPS_FILE_NAME "zorvel-accel-props-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
endif()

include(DebianPackage)
include(CPack)
