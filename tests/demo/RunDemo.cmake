# Runs accel-props once and checks what it did.
#
#   cmake -DPROGRAM=<accel-props> [-DEMULATOR=<a|b|...>] -DSTATUS=<exit status>
#         [-DSTDOUT_FILE=<file>] [-DSTDOUT_REGEX=<regex>] [-DSTDERR_REGEX=<regex>]
#         [-DJSON_TABLE=<file>] [-DPROFILE_NAME=<file> -DPROFILE_TEXT=<json>
#         [-DPROFILE_REPEAT=<n>]]
#         [-DSTDIN=<file>] [-DSTDOUT_TO=<file>] [-DFIFO=<name>] [-DUNREADABLE=ON]
#         [-DEMPTY_ARGUMENT=ON] [-DCLOSED_STDOUT=ON] -P RunDemo.cmake -- <arguments of accel-props...>
#
# STDOUT_FILE: standard output must equal the file.
# STDOUT_REGEX / STDERR_REGEX: the stream must match; without STDERR_REGEX
#   standard error must be empty.
# JSON_TABLE: standard output is JSON and must say what the table in the
#   file says: the same map entries, the same host failure, and when the
#   file holds a trace, the same host calls with every reference given back.
# PROFILE_TEXT: written to PROFILE_NAME before the run, with "<byte 0xff>"
#   standing for that byte, which no CMake string can spell, and "<open>"
#   for "[", which a CMake list cannot hold unbalanced; PROFILE_REPEAT=<n>
#   writes it n times.
# STDIN: the program's standard input. STDOUT_TO: its standard output goes to
#   that file (e.g. /dev/full) and is not checked.
# FIFO: PROFILE_NAME reaches the program through a FIFO of that name, written
#   while the program runs. UNREADABLE: PROFILE_NAME loses its permissions;
#   skipped as root, which reads it anyway.
# EMPTY_ARGUMENT: an empty argument follows the others. CLOSED_STDOUT: the
#   program runs with standard output closed (POSIX shell, no emulator).
# Exit status 2 (bad input) also requires empty standard output and a single
# line on standard error.

cmake_minimum_required(VERSION 3.21)

set(args)
set(seen_separator FALSE)
foreach(i RANGE 1 ${CMAKE_ARGC})
    if(i EQUAL CMAKE_ARGC)
        break()
    endif()
    if(seen_separator)
        list(APPEND args "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(seen_separator TRUE)
    endif()
endforeach()

if(DEFINED PROFILE_TEXT)
    string(ASCII 255 byte_ff)
    string(REPLACE "<byte 0xff>" "${byte_ff}" PROFILE_TEXT "${PROFILE_TEXT}")
    string(REPLACE "<open>" "[" PROFILE_TEXT "${PROFILE_TEXT}")
    if(DEFINED PROFILE_REPEAT)
        string(REPEAT "${PROFILE_TEXT}" ${PROFILE_REPEAT} PROFILE_TEXT)
    endif()
    file(WRITE "${PROFILE_NAME}" "${PROFILE_TEXT}")
endif()

if(UNREADABLE)
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(uid STREQUAL "0")
        message("SKIPPED: root reads a file without read permission")
        return()
    endif()
    file(CHMOD "${PROFILE_NAME}" PERMISSIONS OWNER_WRITE)
endif()

string(REPLACE "|" ";" emulator "${EMULATOR}")
set(io)
if(DEFINED STDIN)
    list(APPEND io INPUT_FILE "${STDIN}")
endif()
set(out "")
if(DEFINED STDOUT_TO)
    list(APPEND io OUTPUT_FILE "${STDOUT_TO}")
else()
    list(APPEND io OUTPUT_VARIABLE out)
endif()
if(DEFINED FIFO)
    file(REMOVE "${FIFO}")
    execute_process(COMMAND mkfifo "${FIFO}" COMMAND_ERROR_IS_FATAL ANY)
    # A pipeline runs both at once: the writer blocks until the program opens the FIFO.
    execute_process(
        COMMAND sh -c "cat \"$0\" > \"$1\"" "${PROFILE_NAME}" "${FIFO}"
        COMMAND ${emulator} "${PROGRAM}" ${args}
        RESULT_VARIABLE status ${io} ERROR_VARIABLE err)
    file(REMOVE "${FIFO}")
elseif(CLOSED_STDOUT)
    execute_process(COMMAND sh -c "exec \"$0\" \"$@\" >&-" "${PROGRAM}" ${args}
                    RESULT_VARIABLE status ERROR_VARIABLE err)
elseif(EMPTY_ARGUMENT)
    execute_process(COMMAND ${emulator} "${PROGRAM}" ${args} ""
                    RESULT_VARIABLE status ${io} ERROR_VARIABLE err)
else()
    execute_process(COMMAND ${emulator} "${PROGRAM}" ${args}
                    RESULT_VARIABLE status ${io} ERROR_VARIABLE err)
endif()
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")

set(failures "")
macro(fail message)
    string(APPEND failures "  ${message}\n")
endmacro()

if(NOT status STREQUAL STATUS)
    string(APPEND failures "  exit status ${status}, expected ${STATUS}\n")
endif()

if(DEFINED STDOUT_FILE)
    file(READ "${STDOUT_FILE}" expected)
    string(REPLACE "\r\n" "\n" expected "${expected}")
    if(NOT out STREQUAL expected)
        string(APPEND failures "  standard output differs from ${STDOUT_FILE}:\n"
                               "---- expected\n${expected}---- actual\n${out}----\n")
    endif()
endif()
if(DEFINED STDOUT_REGEX AND NOT out MATCHES "${STDOUT_REGEX}")
    string(APPEND failures "  standard output does not match \"${STDOUT_REGEX}\"\n")
endif()
if(DEFINED STDERR_REGEX)
    if(NOT err MATCHES "${STDERR_REGEX}")
        string(APPEND failures "  standard error does not match \"${STDERR_REGEX}\"\n")
    endif()
elseif(NOT err STREQUAL "")
    string(APPEND failures "  standard error is not empty\n")
endif()
if(STATUS EQUAL 2)
    if(NOT out STREQUAL "")
        string(APPEND failures "  bad input, yet standard output is not empty\n")
    endif()
    if(NOT err MATCHES "^accel-props: [^\n]+\n$")
        string(APPEND failures "  bad input should give one line on standard error\n")
    endif()
endif()

# The JSON report against a table report: same map, failure and host calls.
if(DEFINED JSON_TABLE)
    file(STRINGS "${JSON_TABLE}" lines)
    set(rows)
    set(calls)
    set(failure "")
    set(section map)
    foreach(line IN LISTS lines)
        if(line MATCHES "^host calls ")
            set(section calls)
        elseif(line MATCHES "^references " OR line MATCHES "^failure armed ")
            set(section done)
        elseif(line STREQUAL "" OR line MATCHES "^not written: " OR line STREQUAL "(the map is empty)")
        elseif(section STREQUAL "map" AND line MATCHES "^the host threw in ([a-zA-Z]+): (.*)$")
            set(failure "${CMAKE_MATCH_1}: ${CMAKE_MATCH_2}")
        elseif(section STREQUAL "map" AND line MATCHES "^([^ ]+) +([^ ]+( [^ ]+)*)")
            list(APPEND rows "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
        elseif(section STREQUAL "calls" AND line MATCHES "^ +([0-9]+ +)?([^ ].*)$")
            list(APPEND calls "${CMAKE_MATCH_2}")
        endif()
    endforeach()

    string(JSON kind ERROR_VARIABLE json_error TYPE "${out}")
    if(json_error OR NOT kind STREQUAL "OBJECT")
        fail("standard output is no JSON object: ${json_error}")
    else()
        string(JSON map_length LENGTH "${out}" map)
        list(LENGTH rows row_count)
        if(NOT map_length EQUAL row_count)
            fail("JSON map has ${map_length} entries, the table ${row_count}")
        endif()
        foreach(row IN LISTS rows)
            string(REGEX MATCH "^([^=]*)=(.*)$" _ "${row}")
            set(key "${CMAKE_MATCH_1}")
            set(value "${CMAKE_MATCH_2}")
            string(JSON actual ERROR_VARIABLE missing GET "${out}" map "${key}")
            if(missing OR NOT actual STREQUAL value)
                fail("JSON map: ${key} is \"${actual}\", the table says \"${value}\"")
            endif()
        endforeach()

        string(JSON failure_kind TYPE "${out}" failure)
        if(failure STREQUAL "")
            if(NOT failure_kind STREQUAL "NULL")
                fail("JSON reports a failure the table does not")
            endif()
        elseif(failure_kind STREQUAL "OBJECT")
            string(JSON stage GET "${out}" failure stage)
            string(JSON message GET "${out}" failure message)
            if(NOT "${stage}: ${message}" STREQUAL failure)
                fail("JSON failure \"${stage}: ${message}\", the table's \"${failure}\"")
            endif()
        else()
            fail("JSON misses the failure \"${failure}\"")
        endif()

        list(LENGTH calls call_count)
        string(JSON trace_kind ERROR_VARIABLE no_trace TYPE "${out}" trace)
        if(call_count EQUAL 0)
            if(NOT no_trace)
                fail("JSON has a trace, the table none")
            endif()
        elseif(no_trace)
            fail("JSON has no trace")
        else()
            string(JSON json_calls LENGTH "${out}" trace calls)
            if(NOT json_calls EQUAL call_count)
                fail("JSON trace has ${json_calls} calls, the table ${call_count}")
            endif()
            set(i 0)
            foreach(call IN LISTS calls)
                if(i LESS json_calls)
                    string(JSON json_call GET "${out}" trace calls ${i})
                    if(NOT json_call STREQUAL call)
                        fail("JSON call ${i} is \"${json_call}\", the table's \"${call}\"")
                    endif()
                endif()
                math(EXPR i "${i} + 1")
            endforeach()
            foreach(object Factory EncoderPolicy DecoderPolicy)
                string(JSON before GET "${out}" trace references ${object} before)
                string(JSON after GET "${out}" trace references ${object} after)
                if(NOT before EQUAL after)
                    fail("${object}: ${before} references before, ${after} after")
                endif()
            endforeach()
        endif()
    endif()
endif()

if(NOT failures STREQUAL "")
    list(JOIN args " " shown)
    message(FATAL_ERROR "accel-props ${shown}\n${failures}standard error was:\n${err}")
endif()
