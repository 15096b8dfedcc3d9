# The warnings of the project's own code: everything that flags a likely
# mistake in conversions, shadowing, casts and class hierarchies. Errors
# where ZORVEL_WERROR asks (the top-level project's default), through the
# target property COMPILE_WARNING_AS_ERROR, which
# `cmake --compile-no-warning-as-error` overrides.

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

# zorvel_warnings(<target>): the warnings above on <target>'s own sources,
# as errors with ZORVEL_WERROR.
function(zorvel_warnings target)
    set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR ${ZORVEL_WERROR})
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive-)
    elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE ${ZORVEL_GCC_WARNINGS})
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PRIVATE ${ZORVEL_CLANG_WARNINGS})
    endif()
endfunction()
