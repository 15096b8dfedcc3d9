# Checks that every C++ compile line of a build tree asks for ISO C++17
# without GNU extensions: each command in its compile_commands.json that
# compiles a C++ source carries -std=c++17 and no -std=gnu++* (other lines,
# such as the DLL's version resource, are not C++).
#
#   cmake -DCOMPILE_COMMANDS=<build>/compile_commands.json -P CheckLanguageLevel.cmake

if(NOT EXISTS "${COMPILE_COMMANDS}")
    message(FATAL_ERROR "no compile commands at '${COMPILE_COMMANDS}'")
endif()
file(READ "${COMPILE_COMMANDS}" json)
string(JSON count LENGTH "${json}")
if(count EQUAL 0)
    message(FATAL_ERROR "${COMPILE_COMMANDS} lists no compile lines")
endif()

set(wrong "")
set(checked 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON file GET "${json}" ${i} file)
    if(NOT file MATCHES "\\.(cpp|cc|cxx)$")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    string(JSON command ERROR_VARIABLE no_command GET "${json}" ${i} command)
    if(no_command)
        # The "arguments" form: one array element per argument.
        string(JSON command GET "${json}" ${i} arguments)
    endif()
    if(NOT command MATCHES "(^|[ \"])-std=c\\+\\+17([ \"]|$)" OR command MATCHES "-std=gnu\\+\\+")
        list(APPEND wrong "${file}")
    endif()
endforeach()

if(wrong)
    list(JOIN wrong "\n  " listed)
    message(FATAL_ERROR "compiled without -std=c++17, or with GNU extensions:\n  ${listed}")
endif()
if(checked EQUAL 0)
    message(FATAL_ERROR "${COMPILE_COMMANDS} lists no C++ compile lines")
endif()
message(STATUS "${checked} C++ compile lines with -std=c++17")
