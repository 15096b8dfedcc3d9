# Compares the DLLs that a PE file imports from (objdump -p, "DLL Name:")
# with an expected list, one name a line, "?name" for one that may be absent.
# Fails listing every DLL that is extra or missing.
#
#   cmake -DLIBRARY=<file.dll> -DEXPECTED=<file> -DOBJDUMP=<objdump>
#         -P CheckImports.cmake

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE raw RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${raw}")
set(actual "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: *" "" name "${line}")
    string(STRIP "${name}" name)
    list(APPEND actual "${name}")
endforeach()
list(REMOVE_DUPLICATES actual)

include("${CMAKE_CURRENT_LIST_DIR}/CompareNameLists.cmake")
zorvel_compare_name_lists(Imports actual "${EXPECTED}")
list(JOIN actual ", " names)
message(STATUS "imports as expected: ${names}")
