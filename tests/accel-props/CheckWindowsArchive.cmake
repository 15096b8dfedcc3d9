# Checks accel-props' own Windows archive, as package_archive made it:
#  - the files it holds, against EXPECTED (a * for any file name);
#  - unpacked into an emptied UNPACKED, the program runs from its folder
#    with no other DLL on Wine's search path than Windows' own, and prints
#    GOLDEN for --explain of the example EXAMPLE, and records a host.
#
#   cmake -DARCHIVE=<zip> -DEXPECTED=<list> -DUNPACKED=<dir> -DWINE_RUN=<wine-run.sh>
#         -DWINE_PREFIX=<dir> -DEXAMPLE=<name> -DGOLDEN=<file> -P CheckWindowsArchive.cmake

foreach(var ARCHIVE EXPECTED UNPACKED WINE_RUN WINE_PREFIX EXAMPLE GOLDEN)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is required")
    endif()
endforeach()
if(NOT EXISTS "${ARCHIVE}")
    message(FATAL_ERROR "no ${ARCHIVE}: did package_archive run?")
endif()

set(failures "")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CompareFileList.cmake")
macro(fail text)
    string(APPEND failures "  ${text}\n")
endmacro()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${ARCHIVE}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot list ${ARCHIVE}")
endif()
string(REPLACE "\n" ";" names "${listing}")
list(FILTER names EXCLUDE REGEX "/$")
zorvel_compare_file_list(problems NAMES ${names} EXPECTED "${EXPECTED}")
foreach(problem IN LISTS problems)
    fail("${problem}")
endforeach()

file(REMOVE_RECURSE "${UNPACKED}")
file(MAKE_DIRECTORY "${UNPACKED}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${ARCHIVE}"
    WORKING_DIRECTORY "${UNPACKED}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "unpacking ${ARCHIVE} failed")
endif()

# The launcher itself, not the build's, which puts the MinGW runtime and
# the build tree on WINEPATH.
set(folder "${UNPACKED}/zorvel-accel-props")
set(run "${CMAKE_COMMAND}" -E env --unset=WINEPATH "ZORVEL_WINE_PREFIX=${WINE_PREFIX}"
    ZORVEL_WINE_DLL_DIRS= ZORVEL_WINE_SCAN_DIR= "${WINE_RUN}" "${folder}/accel-props.exe")
# Standard output through a file: execute_process's variable drops the
# "\r" of each "\r\n", and so does file(READ), which its size catches.
execute_process(COMMAND ${run} --explain "examples/${EXAMPLE}.json" WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE status OUTPUT_FILE "${UNPACKED}.stdout" ERROR_VARIABLE err)
file(READ "${UNPACKED}.stdout" out)
file(SIZE "${UNPACKED}.stdout" size)
string(LENGTH "${out}" length)
file(READ "${GOLDEN}" golden)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL golden OR NOT size EQUAL length)
    fail("accel-props --explain examples/${EXAMPLE}.json: status ${status}\n"
         "---- standard error\n${err}---- standard output\n${out}---- expected\n${golden}----")
endif()
execute_process(COMMAND ${run} --record "examples/${EXAMPLE}.json" WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "^{\n")
    fail("accel-props --record examples/${EXAMPLE}.json: status ${status}\n${err}")
endif()

if(NOT failures STREQUAL "")
    message(FATAL_ERROR "${ARCHIVE}:\n${failures}")
endif()
message(STATUS "${ARCHIVE}: the files of ${EXPECTED}, and accel-props runs from its folder")
