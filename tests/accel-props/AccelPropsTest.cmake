# The helper that defines the tests of accel-props: one call a run of the
# program, checked by RunAccelProps.cmake. A call whose arguments do not
# parse as written is refused at configure time.

# accel_props_test(<name> STATUS <n> [STDOUT_FILE f] [STDOUT_REGEX r]
#                  [STDERR_REGEX r] [JSON_TABLE f]
#                  [PROFILE <json> [PROFILE_REPEAT n] [PROFILE_SIZE bytes]]
#                  [STDIN f] [STDOUT_TO f] [FIFO name] [UNREADABLE] [EMPTY_ARGUMENT]
#                  [CLOSED_STDOUT] [CLOSED_PIPE] [IN_BUILD_TREE] [POSIX <why>] [POSIX_HOST <why>]
#                  [TIMEOUT <seconds>] ARGS [<args...>])
# Runs from the source tree, so examples/ paths work; with PROFILE, the text
# is written to <name>.json in the build tree and the run happens there;
# IN_BUILD_TREE: the run happens there too, among the fixtures made when
# the tests are configured.
# RunAccelProps.cmake describes the options. POSIX: skipped for a Windows
# program, for <why>; POSIX_HOST: skipped where the tests run on Windows,
# since the test needs <why> of the machine (under Wine a Windows program
# meets it as it meets a full disk or a missing standard output on Windows).
# TIMEOUT: the test's own bound, for a long one; the others have the presets'.
function(accel_props_test name)
    set(flags UNREADABLE EMPTY_ARGUMENT CLOSED_STDOUT CLOSED_PIPE IN_BUILD_TREE)
    set(values STATUS STDOUT_FILE STDOUT_REGEX STDERR_REGEX JSON_TABLE PROFILE PROFILE_REPEAT
               PROFILE_SIZE STDIN STDOUT_TO FIFO POSIX POSIX_HOST TIMEOUT)
    cmake_parse_arguments(ARG "${flags}" "${values}" "ARGS" ${ARGN})
    # A "[" or "]" left unbalanced in a value makes the rest of the call part
    # of that value, ARGS included: the test would run something else and
    # check nothing it names.
    foreach(option IN LISTS values)
        foreach(keyword IN LISTS flags values ITEMS ARGS)
            if(DEFINED ARG_${option} AND "${ARG_${option}}" MATCHES "(^|;)${keyword}(;|$)")
                message(FATAL_ERROR "accel-props test ${name}: the value of ${option} holds the "
                                    "keyword ${keyword}: an unbalanced \"[\" or \"]\" in it has "
                                    "swallowed the arguments after it (write <open> and <close> in "
                                    "a PROFILE)")
            endif()
        endforeach()
    endforeach()
    if(NOT DEFINED ARG_ARGS AND NOT "ARGS" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
        message(FATAL_ERROR "accel-props test ${name}: no ARGS (a run without arguments says "
                            "ARGS with nothing after it)")
    endif()
    if(DEFINED ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "accel-props test ${name}: unknown arguments "
                            "\"${ARG_UNPARSED_ARGUMENTS}\" (a \";\" splits a value in two: "
                            "write [;] in a regex)")
    endif()
    set(skipped "")
    if(DEFINED ARG_POSIX AND CMAKE_SYSTEM_NAME STREQUAL "Windows")
        set(skipped "${ARG_POSIX}")
    elseif(DEFINED ARG_POSIX_HOST AND CMAKE_HOST_WIN32)
        set(skipped "${ARG_POSIX_HOST}")
    endif()
    if(NOT skipped STREQUAL "")
        add_test(NAME accel-props.${name}
                 COMMAND "${CMAKE_COMMAND}" -E echo "SKIPPED on Windows: ${skipped}")
        set_tests_properties(accel-props.${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED")
        return()
    endif()
    set(defs "-DPROGRAM=$<TARGET_FILE:accel-props>" "-DEMULATOR=${_emulator}"
             "-DVALIDATOR=$<TARGET_FILE:validate-report>"
             "-DREPORT_SCHEMA=${PROJECT_SOURCE_DIR}/docs/accel-props-report.schema.json"
             "-DSTATUS=${ARG_STATUS}" "-DCAPTURE=${CMAKE_CURRENT_BINARY_DIR}/captured/${name}")
    foreach(option STDOUT_FILE STDOUT_REGEX STDERR_REGEX JSON_TABLE PROFILE_REPEAT PROFILE_SIZE
                   STDIN STDOUT_TO FIFO)
        if(DEFINED ARG_${option})
            list(APPEND defs "-D${option}=${ARG_${option}}")
        endif()
    endforeach()
    foreach(flag UNREADABLE EMPTY_ARGUMENT CLOSED_STDOUT CLOSED_PIPE)
        if(ARG_${flag})
            list(APPEND defs "-D${flag}=ON")
        endif()
    endforeach()
    set(directory "${PROJECT_SOURCE_DIR}")
    if(ARG_IN_BUILD_TREE)
        set(directory "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
    if(DEFINED ARG_PROFILE OR "PROFILE" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
        list(APPEND defs "-DPROFILE_NAME=${name}.json" "-DPROFILE_TEXT=${ARG_PROFILE}")
        set(directory "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
    add_test(NAME accel-props.${name}
             COMMAND "${CMAKE_COMMAND}" ${defs} -P "${_run}" -- ${ARG_ARGS})
    set_tests_properties(accel-props.${name} PROPERTIES WORKING_DIRECTORY "${directory}"
                                                        SKIP_REGULAR_EXPRESSION "SKIPPED")
    if(DEFINED ARG_TIMEOUT)
        set_tests_properties(accel-props.${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
endfunction()

# accel_props_table_and_json(<name> {STDOUT_FILE <table> | STDOUT_REGEX <r>
#                            JSON_STDOUT_REGEX <r>} <accel_props_test options...>
#                            ARGS [<args...>])
# One run in both report formats: test <name> as accel_props_test makes it,
# and <name>.json, the same run with --format json (after the subcommand,
# which owns the option, where there is one), whose report says what the
# table says (JSON_TABLE <table>) or matches JSON_STDOUT_REGEX. The JSON
# run's profile is <name>.json.json: an argument that names <name>.json
# names that one there.
function(accel_props_table_and_json name)
    cmake_parse_arguments(ARG "" "STDOUT_FILE;STDOUT_REGEX;JSON_STDOUT_REGEX" "ARGS" ${ARGN})
    if(DEFINED ARG_STDOUT_FILE AND NOT DEFINED ARG_STDOUT_REGEX
       AND NOT DEFINED ARG_JSON_STDOUT_REGEX)
        set(table STDOUT_FILE "${ARG_STDOUT_FILE}")
        set(json JSON_TABLE "${ARG_STDOUT_FILE}")
    elseif(DEFINED ARG_STDOUT_REGEX AND DEFINED ARG_JSON_STDOUT_REGEX
           AND NOT DEFINED ARG_STDOUT_FILE)
        set(table STDOUT_REGEX "${ARG_STDOUT_REGEX}")
        set(json STDOUT_REGEX "${ARG_JSON_STDOUT_REGEX}")
    else()
        message(FATAL_ERROR "accel-props test ${name}: a table and its JSON twin need "
                            "STDOUT_FILE, or STDOUT_REGEX and JSON_STDOUT_REGEX (or an "
                            "unbalanced \"[\" or \"]\" has swallowed one of them)")
    endif()
    set(args)
    set(json_args)
    if(DEFINED ARG_ARGS OR "ARGS" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
        set(args ARGS ${ARG_ARGS})
        set(json_args --format json ${ARG_ARGS})
        if(ARG_ARGS)
            list(GET ARG_ARGS 0 first)
            if(first STREQUAL "summary" OR first STREQUAL "diff")
                list(SUBLIST ARG_ARGS 1 -1 rest)
                set(json_args ${first} --format json ${rest})
            endif()
        endif()
        set(renamed ARGS)
        foreach(arg IN LISTS json_args)
            if(arg STREQUAL "${name}.json" AND "PROFILE" IN_LIST ARG_UNPARSED_ARGUMENTS)
                set(arg "${name}.json.json")
            endif()
            list(APPEND renamed "${arg}")
        endforeach()
        set(json_args ${renamed})
    endif()
    accel_props_test(${name} ${ARG_UNPARSED_ARGUMENTS} ${table} ${args})
    accel_props_test(${name}.json ${ARG_UNPARSED_ARGUMENTS} ${json} ${json_args})
endfunction()
