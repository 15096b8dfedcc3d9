# Checks that the files of accel-props include only files of their own stage
# or an earlier one, so that a stage can be read, tested and changed without
# the ones after it: reading and explaining never see how a result is shown.
#
#   cmake -DSOURCE_DIR=<accel-props> -P CheckStages.cmake
#
# A stage is a top-level folder of SOURCE_DIR; main.cpp comes after them all.
set(stages common reading explaining running many render commands)

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" stage "${file}")
    if(file STREQUAL stage)
        list(LENGTH stages rank) # a file at the top, main.cpp: after every stage
    else()
        list(FIND stages "${stage}" rank)
        if(rank EQUAL -1)
            string(APPEND faults "  ${file}: in ${stage}/, which is no stage\n")
            continue()
        endif()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^#[ \t]*include[ \t]+\"[^\"/]+/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#[ \t]*include[ \t]+\"(([^\"/]+)/[^\"]*)\".*" "\\2;\\1" parts "${line}")
        list(GET parts 0 included)
        list(GET parts 1 path)
        list(FIND stages "${included}" includedRank)
        if(includedRank GREATER rank)
            string(APPEND faults "  ${file} (${stage}) includes ${path}, of a later stage\n")
        endif()
    endforeach()
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
    message(FATAL_ERROR "no sources under ${SOURCE_DIR}")
endif()
if(NOT faults STREQUAL "")
    list(JOIN stages ", " order)
    message(FATAL_ERROR "stages included out of order (${order}, then main.cpp):\n${faults}")
endif()
message(STATUS "${count} files, each including its own stage or an earlier one")
