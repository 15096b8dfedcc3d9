# Install rules and the CMake package ZorvelAcceleratorsFiller.
#
# Installs the plug-in (on Windows the DLL in bin/ and its import library in
# lib/), its public headers, the host/ declarations that those headers use and
# that a host implements, and the exported targets
#   Zorvel::AcceleratorsFiller  the plug-in
#   Zorvel::HostInterface       the host/ declarations (with Boost's headers)
# so that a host project writes find_package(ZorvelAcceleratorsFiller) and
# links Zorvel::AcceleratorsFiller. The simulated host is a test tool and is
# not installed: the host application provides the library it stands in for.
#
# Two components: "library", everything above with the plug-in stripped and
# a SHA256SUMS file of it all, and "debug", the plug-in's debug information (<file>.debug beside it, found
# through its GNU debug link; the PDB for MSVC):
#   cmake --install build/release --prefix <dir>                      # all
#   cmake --install build/release --prefix <dir> --component debug    # debug only

include(CMakePackageConfigHelpers)
include(SplitDebugInfo)

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME library)

set_target_properties(zorvel_accelerators_filler PROPERTIES EXPORT_NAME AcceleratorsFiller)
set_target_properties(zorvel_host_interface PROPERTIES EXPORT_NAME HostInterface)

install(TARGETS zorvel_accelerators_filler zorvel_host_interface
    EXPORT ZorvelAcceleratorsFillerTargets
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
if(WIN32)
    set(_plugin_dir "${CMAKE_INSTALL_BINDIR}")
else()
    set(_plugin_dir "${CMAKE_INSTALL_LIBDIR}")
endif()
zorvel_install_stripped(zorvel_accelerators_filler
    DESTINATION "${_plugin_dir}" DEBUG_COMPONENT debug)
if(MSVC)
    install(FILES "$<TARGET_PDB_FILE:zorvel_accelerators_filler>"
        DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT debug OPTIONAL)
endif()

# The export headers are generated into the build tree (zorvel_export_header).
install(FILES
        "${PROJECT_SOURCE_DIR}/Tracking/Fillers/AcceleratorsPropertiesFiller.h"
        "${PROJECT_BINARY_DIR}/include/Tracking/Fillers/Export.h"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/Tracking/Fillers")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/host/"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/host"
    FILES_MATCHING PATTERN "*.h")

install(EXPORT ZorvelAcceleratorsFillerTargets
    NAMESPACE Zorvel::
    FILE ZorvelAcceleratorsFillerTargets.cmake
    DESTINATION "${ZORVEL_INSTALL_CMAKEDIR}")

configure_package_config_file(
    "${CMAKE_CURRENT_LIST_DIR}/ZorvelAcceleratorsFillerConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/ZorvelAcceleratorsFillerConfig.cmake"
    INSTALL_DESTINATION "${ZORVEL_INSTALL_CMAKEDIR}")
write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/ZorvelAcceleratorsFillerConfigVersion.cmake"
    VERSION "${PROJECT_VERSION}"
    COMPATIBILITY SameMajorVersion)
install(FILES
        "${PROJECT_BINARY_DIR}/ZorvelAcceleratorsFillerConfig.cmake"
        "${PROJECT_BINARY_DIR}/ZorvelAcceleratorsFillerConfigVersion.cmake"
    DESTINATION "${ZORVEL_INSTALL_CMAKEDIR}")

include(PkgConfig)
include(InstallAccelProps)

# SHA256SUMS of component "library", written last, over what it installed
# (the plug-in as stripped):
# from the prefix, `sha256sum -c share/ZorvelAcceleratorsFiller/SHA256SUMS`.
set(_summed "${_plugin_dir}/$<TARGET_FILE_NAME:zorvel_accelerators_filler>")
if(WIN32)
    list(APPEND _summed "${CMAKE_INSTALL_LIBDIR}/$<TARGET_LINKER_FILE_NAME:zorvel_accelerators_filler>")
endif()
list(APPEND _summed ${ZORVEL_PKGCONFIG_FILES})
set(_summed_dirs
    "${CMAKE_INSTALL_INCLUDEDIR}/Tracking/Fillers" "${CMAKE_INSTALL_INCLUDEDIR}/host"
    "${ZORVEL_INSTALL_CMAKEDIR}")
set(ZORVEL_INSTALL_CHECKSUMS "${CMAKE_INSTALL_DATADIR}/ZorvelAcceleratorsFiller/SHA256SUMS")
install(CODE "
    set(_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(_files \"${_summed}\")
    foreach(_dir IN ITEMS ${_summed_dirs})
        file(GLOB_RECURSE _found LIST_DIRECTORIES false RELATIVE \"\${_root}\" \"\${_root}/\${_dir}/*\")
        list(APPEND _files \${_found})
    endforeach()
    list(SORT _files)
    set(_sums \"\")
    foreach(_file IN LISTS _files)
        file(SHA256 \"\${_root}/\${_file}\" _hash)
        string(APPEND _sums \"\${_hash}  \${_file}\\n\")
    endforeach()
    message(STATUS \"Writing: \${_root}/${ZORVEL_INSTALL_CHECKSUMS}\")
    file(WRITE \"\${_root}/${ZORVEL_INSTALL_CHECKSUMS}\" \"\${_sums}\")")

include(Packaging)
