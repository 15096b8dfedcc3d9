# The round trip through the program: for each profile P, accel-props on P
# and on the profile that `accel-props --record P` prints must give the same
# report (map, explanations, host calls with their answers, references).
# A failure and pre-filled map entries are taken out of P first: they are no
# part of the host's media core, which is all a recording holds.
#
#   cmake -DPROGRAM=<accel-props> [-DEMULATOR=a|b] -DWORK=<dir>
#         (-DPROFILE=<file> | -DPROFILES=<dir>) -P RoundTrip.cmake
cmake_minimum_required(VERSION 3.21)

string(REPLACE "|" ";" emulator "${EMULATOR}")
file(MAKE_DIRECTORY "${WORK}")

# run(<out var> <args...>): the program's standard output; any other status
# than 0 or anything on standard error fails the check.
function(run out)
    execute_process(COMMAND ${emulator} "${PROGRAM}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
    if(NOT status EQUAL 0 OR NOT stderr STREQUAL "")
        list(JOIN ARGN " " shown)
        message(FATAL_ERROR "accel-props ${shown}: status ${status}\n${stderr}")
    endif()
    string(REPLACE "\r\n" "\n" stdout "${stdout}")
    set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

# The program runs in WORK on file names relative to it: under Wine an
# absolute POSIX path would read as a Windows-style option ("/name").
function(round_trip file)
    get_filename_component(name "${file}" NAME_WE)
    file(READ "${file}" text)
    set(original "${name}.json")
    set(edited FALSE)
    foreach(member failure params)
        string(JSON found ERROR_VARIABLE absent GET "${text}" ${member})
        if(NOT absent)
            string(JSON text REMOVE "${text}" ${member})
            set(edited TRUE)
        endif()
    endforeach()
    if(edited)
        file(WRITE "${WORK}/${original}" "${text}")
    else()
        file(COPY_FILE "${file}" "${WORK}/${original}")
    endif()
    run(recorded --record "${original}")
    set(replay "${name}.recorded.json")
    file(WRITE "${WORK}/${replay}" "${recorded}")
    run(expected --format json --explain --trace "${original}")
    run(actual --format json --explain --trace "${replay}")
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${file}: the recorded profile ${WORK}/${replay} gives another report\n"
                            "---- on the profile\n${expected}---- on the recording\n${actual}")
    endif()
endfunction()

if(DEFINED PROFILE)
    round_trip("${PROFILE}")
else()
    file(GLOB profiles "${PROFILES}/*.json")
    list(LENGTH profiles count)
    if(count EQUAL 0)
        message(FATAL_ERROR "no profiles in ${PROFILES}")
    endif()
    foreach(profile IN LISTS profiles)
        round_trip("${profile}")
    endforeach()
    message(STATUS "round trip of ${count} generated profiles")
endif()
