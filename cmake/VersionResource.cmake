# The VERSIONINFO resource of a Windows binary, from the project version.
#
#   zorvel_version_resource(<target> DESCRIPTION <text> [PRODUCT <text>])
#
# Fills cmake/VersionInfo.rc.in (file and product version, description,
# original and internal file name, product and company name) into the build
# tree and compiles it into the target with the resource compiler: windres
# for MinGW, rc for MSVC. Does nothing where the target platform is not
# Windows. Include this module at the top level: it enables the RC language.

if(WIN32)
    enable_language(RC)
endif()

function(zorvel_version_resource target)
    if(NOT WIN32)
        return()
    endif()
    cmake_parse_arguments(ARG "" "DESCRIPTION;PRODUCT" "" ${ARGN})
    if(NOT ARG_PRODUCT)
        set(ARG_PRODUCT "${PROJECT_NAME}")
    endif()
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
        set(output_name ${target})
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(ZORVEL_VI_FILETYPE VFT_APP)
        set(suffix "${CMAKE_EXECUTABLE_SUFFIX}")
        set(prefix "")
    else()
        set(ZORVEL_VI_FILETYPE VFT_DLL)
        set(suffix "${CMAKE_SHARED_LIBRARY_SUFFIX}")
        set(prefix "${CMAKE_SHARED_LIBRARY_PREFIX}")
    endif()

    set(ZORVEL_VI_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
    set(tweak 0)
    if(PROJECT_VERSION_TWEAK)
        set(tweak ${PROJECT_VERSION_TWEAK})
    endif()
    set(ZORVEL_VI_VERSION_COMMAS
        "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${tweak}")
    set(ZORVEL_VI_DESCRIPTION "${ARG_DESCRIPTION}")
    set(ZORVEL_VI_PRODUCT "${ARG_PRODUCT}")
    set(ZORVEL_VI_COMPANY "Zorvel")
    set(ZORVEL_VI_INTERNAL_NAME "${prefix}${output_name}")
    set(ZORVEL_VI_ORIGINAL_FILENAME "${prefix}${output_name}${suffix}")

    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
endfunction()
