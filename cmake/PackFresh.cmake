# Makes the release archives of a build tree with CPack into an emptied
# directory, checks each against its .sha256 file, and unpacks the library's
# archive into PREFIX, so that a test builds against what the archive holds.
#
#   cmake -DBUILD_DIR=<build tree> -DOUT=<dir> -DPREFIX=<dir> [-DCONFIG=<config>]
#         -P PackFresh.cmake

if(NOT BUILD_DIR OR NOT OUT OR NOT PREFIX)
    message(FATAL_ERROR "BUILD_DIR, OUT and PREFIX are required")
endif()
file(REMOVE_RECURSE "${OUT}" "${PREFIX}")
file(MAKE_DIRECTORY "${OUT}" "${PREFIX}")
get_filename_component(cmake_dir "${CMAKE_COMMAND}" DIRECTORY)
find_program(CPACK NAMES cpack HINTS "${cmake_dir}" NO_DEFAULT_PATH)
if(NOT CPACK)
    find_program(CPACK NAMES cpack REQUIRED)
endif()
set(command "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${OUT}")
if(CONFIG)
    list(APPEND command -C "${CONFIG}")
endif()
execute_process(COMMAND ${command} OUTPUT_VARIABLE output ERROR_VARIABLE output
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()

file(GLOB sums "${OUT}/*.sha256")
if(NOT sums)
    message(FATAL_ERROR "cpack wrote no checksum file into ${OUT}")
endif()
set(library_archive "")
foreach(sum IN LISTS sums)
    string(REGEX REPLACE "\\.sha256$" "" archive "${sum}")
    file(READ "${sum}" recorded)
    string(REGEX MATCH "^[0-9a-f]+" recorded "${recorded}")
    file(SHA256 "${archive}" actual)
    if(NOT recorded STREQUAL actual)
        message(FATAL_ERROR "${archive}: SHA-256 ${actual}, ${sum} says ${recorded}")
    endif()
    get_filename_component(name "${archive}" NAME)
    message(STATUS "${name}: ${actual}")
    if(NOT name MATCHES "-debug\\.")
        set(library_archive "${archive}")
    endif()
endforeach()
if(NOT library_archive)
    message(FATAL_ERROR "no library archive among ${sums}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${library_archive}"
    WORKING_DIRECTORY "${PREFIX}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "unpacking ${library_archive} failed")
endif()
