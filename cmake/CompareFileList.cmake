# Compares the files a package holds with the list of what it should hold,
# for the package checks run as CMake scripts.
#
#   zorvel_compare_file_list(<out-var> NAMES <name>... EXPECTED <file>)
#
# <file> holds one pattern a line, "*" standing for any one path part; each
# must match at least one of the names, and every name some pattern. The
# problems found, one sentence each ("holds nothing like ...", "holds ...,
# which <file> does not list"), go to <out-var>; it is empty when the two agree.
function(zorvel_compare_file_list out)
    cmake_parse_arguments(ARG "" "EXPECTED" "NAMES" ${ARGN})
    set(names ${ARG_NAMES})
    set(problems "")
    file(STRINGS "${ARG_EXPECTED}" expected)
    foreach(pattern IN LISTS expected)
        string(REPLACE "." "\\." regex "${pattern}")
        string(REPLACE "+" "\\+" regex "${regex}")
        string(REPLACE "*" "[^/]+" regex "^${regex}$")
        set(matched FALSE)
        foreach(name IN LISTS names)
            if(name MATCHES "${regex}")
                set(matched TRUE)
                list(REMOVE_ITEM names "${name}")
            endif()
        endforeach()
        if(NOT matched)
            list(APPEND problems "holds nothing like ${pattern}")
        endif()
    endforeach()
    foreach(name IN LISTS names)
        list(APPEND problems "holds ${name}, which ${ARG_EXPECTED} does not list")
    endforeach()
    set(${out} "${problems}" PARENT_SCOPE)
endfunction()
