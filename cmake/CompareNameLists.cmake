# Shared by the binary-table checks (CheckExports.cmake, CheckImports.cmake):
# reads a list of expected names and fails listing every name that is extra
# or missing.
#
#   zorvel_compare_name_lists(<what> <actual list var> <expected file>)
#
# The expected file holds one name a line; blank lines and lines starting
# with "#" are skipped, and "?name" marks a name that may be absent.

function(zorvel_compare_name_lists what actual_var expected_file)
    set(actual "${${actual_var}}")
    file(STRINGS "${expected_file}" expected)
    list(FILTER expected EXCLUDE REGEX "^(#.*)?$")
    set(required "${expected}")
    list(FILTER required EXCLUDE REGEX "^\\?")
    list(TRANSFORM expected REPLACE "^\\?" "")

    set(extra "${actual}")
    list(REMOVE_ITEM extra ${expected})
    set(missing "${required}")
    list(REMOVE_ITEM missing ${actual})
    if(extra OR missing)
        set(report "${what} of ${LIBRARY} differ from ${expected_file}")
        foreach(name IN LISTS extra)
            string(APPEND report "\n  extra:   ${name}")
        endforeach()
        foreach(name IN LISTS missing)
            string(APPEND report "\n  missing: ${name}")
        endforeach()
        message(FATAL_ERROR "${report}")
    endif()
endfunction()
