# Checks the manual page of accel-props: mandoc's lint and groff (through
# man) render it without a message, its header names the program's version,
# and every option that `accel-props --help` lists is described in the
# rendered page's OPTIONS.
#
#   cmake -DPAGE=<accel-props.1> -DPROGRAM=<accel-props> -DMANDOC=<mandoc>
#         -DMAN=<man> -P CheckManPage.cmake

foreach(var PAGE PROGRAM)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is required")
    endif()
endforeach()
foreach(tool MANDOC MAN)
    if(NOT ${tool})
        message(FATAL_ERROR "${tool} not found (Debian: apt-get install mandoc man-db)")
    endif()
endforeach()
set(failures "")

# mandoc -T lint reports down to style messages and exits non-zero on any.
execute_process(COMMAND "${MANDOC}" -T lint -W style "${PAGE}"
    OUTPUT_VARIABLE lint ERROR_VARIABLE lint_errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT "${lint}${lint_errors}" STREQUAL "")
    string(APPEND failures "mandoc -T lint (${rc}):\n${lint}${lint_errors}\n")
endif()

# groff through man, with its warnings on: nothing on standard error.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 MANWIDTH=80
        "${MAN}" --warnings -l "${PAGE}"
    OUTPUT_VARIABLE groff ERROR_VARIABLE groff_errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT groff_errors STREQUAL "" OR groff STREQUAL "")
    string(APPEND failures "man -l (${rc}):\n${groff_errors}\n")
endif()

# The rendered text, in ASCII without overstriking.
execute_process(COMMAND "${MANDOC}" -T ascii "${PAGE}"
    OUTPUT_VARIABLE text RESULT_VARIABLE rc)
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" text "${text}")

execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help exited with ${rc}")
endif()
# The options: the names at the start of each entry of the help's option
# list ("  -h,--help   text", "  --format TEXT:{table,json}=table").
string(REGEX MATCHALL "\n  +-[-a-z,]+" entries "${help}")
set(options "")
foreach(entry IN LISTS entries)
    string(STRIP "${entry}" entry)
    string(REPLACE "," ";" names "${entry}")
    list(APPEND options ${names})
endforeach()
list(LENGTH options count)
if(count LESS 2)
    message(FATAL_ERROR "found no options in the help text:\n${help}")
endif()
# Each is described in the section OPTIONS: the text from its heading to the
# next heading (a line that starts in the first column).
if(NOT text MATCHES "\nOPTIONS\n(.*)")
    message(FATAL_ERROR "the page has no section OPTIONS:\n${text}")
endif()
string(REGEX REPLACE "\n[A-Z].*" "" section "${CMAKE_MATCH_1}")
foreach(option IN LISTS options)
    if(NOT section MATCHES "(^|[^-a-z])${option}([^-a-z]|$)")
        string(APPEND failures "the page's OPTIONS do not describe ${option}, which --help lists\n")
    endif()
endforeach()
message(STATUS "options in --help: ${options}")

execute_process(COMMAND "${PROGRAM}" --version OUTPUT_VARIABLE version
    OUTPUT_STRIP_TRAILING_WHITESPACE)
file(STRINGS "${PAGE}" header REGEX "^\\.TH ")
if(NOT header MATCHES "\"${version}\"")
    string(APPEND failures "the page's header ${header} does not name \"${version}\"\n")
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
