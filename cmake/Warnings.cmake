# The warnings of the project's own code, as errors unless
# ZORVEL_WARNINGS_AS_ERRORS is OFF: everything that flags a likely mistake in
# conversions, shadowing, casts and class hierarchies. Used by this project's
# targets (zorvel_configure_target) and by the consumer test project.

set(ZORVEL_GCC_WARNINGS
    -Wall -Wextra -Wpedantic
    -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual -Wundef -Wcast-align
    -Wnull-dereference -Wduplicated-cond -Wlogical-op -Wuseless-cast)
# Clang has no counterpart of GCC's last three.
set(ZORVEL_CLANG_WARNINGS
    -Wall -Wextra -Wpedantic
    -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual -Wundef -Wcast-align
    -Wnull-dereference)

# zorvel_warnings(<target>): the warnings above on <target>'s own sources.
function(zorvel_warnings target)
    if(NOT DEFINED ZORVEL_WARNINGS_AS_ERRORS OR ZORVEL_WARNINGS_AS_ERRORS)
        set(_as_errors ON)
    else()
        set(_as_errors OFF)
    endif()
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive-)
        if(_as_errors)
            target_compile_options(${target} PRIVATE /WX)
        endif()
        return()
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE ${ZORVEL_GCC_WARNINGS})
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PRIVATE ${ZORVEL_CLANG_WARNINGS})
    else()
        return()
    endif()
    if(_as_errors)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
