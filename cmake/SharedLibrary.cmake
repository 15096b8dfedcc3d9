# zorvel_shared_library: one of the project's shared libraries, declared and
# installed in one call.
#
#   zorvel_shared_library(NAME <target> ALIAS <Zorvel::Name> OUTPUT_NAME <file name>
#       SOURCES <files...> PUBLIC_HEADERS <files...> HEADER_DIR <include subdirectory>
#       EXPORT_MACRO <macro> EXPORTS <version script> COMPONENT <component>
#       PACKAGE <CMake package> PACKAGE_CONFIG <config template>
#       PKGCONFIG <module> DESCRIPTION <text> [PKGCONFIG_REQUIRES <module = version>...])
#
# Builds <target> from SOURCES with the project's settings (zorvel_configure_target),
# the export header <HEADER_DIR>/Export.h defining EXPORT_MACRO, an export list of
# what that macro marks (EXPORTS), version and soversion from the project, the
# same bytes from any folder (Reproducible.cmake), its debug information split
# off (SplitDebugInfo.cmake) and a build-tree run path relative to itself.
# Other targets link it as ALIAS, the name it has in its CMake package too.
#
# With ZORVEL_INSTALL, it installs as Debian splits a library:
#   <COMPONENT>      the shared object and its soname link (on Windows the DLL)
#   <COMPONENT>-dev  PUBLIC_HEADERS and Export.h under <includedir>/<HEADER_DIR>,
#                    the link to the library (the import library), the CMake
#                    package PACKAGE (<ZORVEL_INSTALL_CMAKEDIR>/<PACKAGE>, from
#                    PACKAGE_CONFIG and export set <PACKAGE>Targets, which other
#                    folders may add their targets to) and <PKGCONFIG>.pc
#   debug            the debug file, beside the stripped installed library
# The global property ZORVEL_INSTALLED_<COMPONENT> lists what the first two
# install, relative to the prefix (directories for the headers and the
# package), for the checksums of Install.cmake.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)
include(SplitDebugInfo)
include(Reproducible)

function(zorvel_shared_library)
    cmake_parse_arguments(ARG ""
        "NAME;ALIAS;OUTPUT_NAME;HEADER_DIR;EXPORT_MACRO;EXPORTS;COMPONENT;PACKAGE;PACKAGE_CONFIG;PKGCONFIG;DESCRIPTION"
        "SOURCES;PUBLIC_HEADERS;PKGCONFIG_REQUIRES" ${ARGN})
    set(target ${ARG_NAME})
    add_library(${target} SHARED ${ARG_SOURCES})
    add_library(${ARG_ALIAS} ALIAS ${target})
    string(REGEX REPLACE "^.*::" "" export_name "${ARG_ALIAS}")
    zorvel_configure_target(${target})
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${ARG_OUTPUT_NAME}
        EXPORT_NAME ${export_name}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}
        # The build tree's run path, relative to the library so that the build
        # tree's path is nowhere in its bytes; the install drops it.
        BUILD_RPATH_USE_ORIGIN ON)
    zorvel_export_header(${target} ${ARG_EXPORT_MACRO} "${ARG_HEADER_DIR}/Export.h")
    target_include_directories(${target} PUBLIC
        "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>"
        "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
    zorvel_export_only_marked(${target} "${ARG_EXPORTS}")
    zorvel_reproducible(${target})
    zorvel_split_debug_info(${target})
    if(NOT ZORVEL_INSTALL)
        return()
    endif()

    set(runtime ${ARG_COMPONENT})
    set(dev ${ARG_COMPONENT}-dev)
    # A DLL is a program's neighbour; a shared object is in the libdir.
    if(WIN32)
        set(library_dir "${CMAKE_INSTALL_BINDIR}")
    else()
        set(library_dir "${CMAKE_INSTALL_LIBDIR}")
    endif()
    install(TARGETS ${target}
        EXPORT ${ARG_PACKAGE}Targets
        RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT ${runtime}
        LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT ${runtime}
            NAMELINK_COMPONENT ${dev}
        ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT ${dev})
    zorvel_install_stripped(${target} DESTINATION "${library_dir}"
        COMPONENT ${runtime} DEBUG_COMPONENT debug)
    # The installed library's SHA-256, kept in the build tree for the
    # checksums of Install.cmake, which CPack writes where the runtime
    # component's files are not (it stages each component apart).
    set(installed "${library_dir}/$<TARGET_FILE_NAME:${target}>")
    install(CODE "
        file(SHA256 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed}\" _hash)
        file(WRITE \"${PROJECT_BINARY_DIR}/installed/${installed}.sha256\" \"\${_hash}\")"
        COMPONENT ${runtime})
    if(MSVC)
        install(FILES "$<TARGET_PDB_FILE:${target}>"
            DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT debug OPTIONAL)
    endif()

    set(include_dir "${CMAKE_INSTALL_INCLUDEDIR}/${ARG_HEADER_DIR}")
    install(FILES ${ARG_PUBLIC_HEADERS} "${PROJECT_BINARY_DIR}/include/${ARG_HEADER_DIR}/Export.h"
        DESTINATION "${include_dir}" COMPONENT ${dev})

    set(cmake_dir "${ZORVEL_INSTALL_CMAKEDIR}/${ARG_PACKAGE}")
    set(config "${CMAKE_CURRENT_BINARY_DIR}/${ARG_PACKAGE}Config.cmake")
    install(EXPORT ${ARG_PACKAGE}Targets NAMESPACE Zorvel::
        FILE ${ARG_PACKAGE}Targets.cmake DESTINATION "${cmake_dir}" COMPONENT ${dev})
    configure_package_config_file("${ARG_PACKAGE_CONFIG}" "${config}"
        INSTALL_DESTINATION "${cmake_dir}")
    write_basic_package_version_file("${CMAKE_CURRENT_BINARY_DIR}/${ARG_PACKAGE}ConfigVersion.cmake"
        VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMajorVersion)
    install(FILES "${config}" "${CMAKE_CURRENT_BINARY_DIR}/${ARG_PACKAGE}ConfigVersion.cmake"
        DESTINATION "${cmake_dir}" COMPONENT ${dev})

    list(JOIN ARG_PKGCONFIG_REQUIRES ", " ZORVEL_PC_REQUIRES)
    set(ZORVEL_PC_NAME "${ARG_PKGCONFIG}")
    set(ZORVEL_PC_DESCRIPTION "${ARG_DESCRIPTION}")
    set(ZORVEL_PC_LIBRARY "${ARG_OUTPUT_NAME}")
    zorvel_install_pkgconfig("${PROJECT_SOURCE_DIR}/cmake/pkgconfig/library.pc.in"
        ${ARG_PKGCONFIG} ${dev})

    set_property(GLOBAL APPEND PROPERTY ZORVEL_INSTALLED_${runtime}
        "${installed}" "${include_dir}" "${cmake_dir}"
        "${ZORVEL_INSTALL_PKGCONFIGDIR}/${ARG_PKGCONFIG}.pc")
    if(WIN32)
        set_property(GLOBAL APPEND PROPERTY ZORVEL_INSTALLED_${runtime}
            "${CMAKE_INSTALL_LIBDIR}/$<TARGET_LINKER_FILE_NAME:${target}>")
    endif()
endfunction()

# zorvel_install_pkgconfig(<template> <module> <component>): <module>.pc from
# <template> (@ONLY, with ZORVEL_PC_* and the install directories) into
# ZORVEL_INSTALL_PKGCONFIGDIR. Its prefix is ${pcfiledir}/<the way up>, so
# that an installed tree or an unpacked archive is right wherever it lies;
# an install into /usr, where the Debian packages go, names /usr plainly,
# as Debian's own .pc files do (and pkg-config then drops the system paths).
function(zorvel_install_pkgconfig template module component)
    foreach(dir IN ITEMS ZORVEL_INSTALL_PKGCONFIGDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
        if(IS_ABSOLUTE "${${dir}}")
            message(FATAL_ERROR "${dir} must be relative to the prefix for the pkg-config files")
        endif()
    endforeach()
    file(RELATIVE_PATH ZORVEL_PC_TO_PREFIX "/prefix/${ZORVEL_INSTALL_PKGCONFIGDIR}" "/prefix")
    string(REGEX REPLACE "/$" "" ZORVEL_PC_TO_PREFIX "${ZORVEL_PC_TO_PREFIX}")
    # Boost's headers, which the host/ declarations include: Debian's Boost
    # has no pkg-config file and its headers are in the compiler's default
    # path; a Boost elsewhere on this machine goes into Cflags. A cross
    # build's Boost is the build machine's, not the host's: it stays out.
    set(ZORVEL_PC_BOOST_CFLAGS "")
    if(NOT CMAKE_CROSSCOMPILING)
        foreach(boost_dir IN LISTS Boost_INCLUDE_DIRS)
            if(NOT boost_dir IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
                string(APPEND ZORVEL_PC_BOOST_CFLAGS " -I${boost_dir}")
            endif()
        endforeach()
    endif()
    set(pc "${PROJECT_BINARY_DIR}/pkgconfig/${module}.pc")
    configure_file("${template}" "${pc}" @ONLY)
    install(FILES "${pc}" DESTINATION "${ZORVEL_INSTALL_PKGCONFIGDIR}" COMPONENT ${component})
    install(CODE "
        if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
            set(_pc \"\$ENV{DESTDIR}/usr/${ZORVEL_INSTALL_PKGCONFIGDIR}/${module}.pc\")
            file(READ \"\${_pc}\" _text)
            string(REGEX REPLACE \"^prefix=[^\\n]*\" \"prefix=/usr\" _text \"\${_text}\")
            file(WRITE \"\${_pc}\" \"\${_text}\")
        endif()" COMPONENT ${component})
endfunction()
