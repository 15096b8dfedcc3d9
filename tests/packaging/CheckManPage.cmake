# Checks the manual page of accel-props: mandoc's lint and groff (through
# man) render it without a message and its header names the program's
# version. Its options and exit statuses are checked against --help by
# CheckHelpInDocs.cmake.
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

execute_process(COMMAND "${PROGRAM}" --version OUTPUT_VARIABLE version
    OUTPUT_STRIP_TRAILING_WHITESPACE)
file(STRINGS "${PAGE}" header REGEX "^\\.TH ")
if(NOT header MATCHES "\"${version}\"")
    string(APPEND failures "the page's header ${header} does not name \"${version}\"\n")
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
