# Compares the dynamic exports of a shared library with an expected list.
#
#   cmake -DLIBRARY=<file> -DEXPECTED=<file> -DFORMAT=elf|pe
#         -DNM=<nm> | -DOBJDUMP=<objdump> -DCXXFILT=<c++filt>
#         -P CheckExports.cmake
#
# EXPECTED holds one demangled symbol per line. Fails listing every symbol
# that is extra or missing.

if(FORMAT STREQUAL "elf")
    execute_process(COMMAND "${NM}" -D --defined-only --format=just-symbols "${LIBRARY}"
        OUTPUT_VARIABLE raw RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
    endif()
    string(REGEX MATCHALL "[^\n]+" mangled "${raw}")
elseif(FORMAT STREQUAL "pe")
    execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE raw RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
    endif()
    # Entries of the export name table, "\t[   3] _ZN6Zorvel...", up to the blank
    # line that ends it (the base relocations that follow look alike).
    string(FIND "${raw}" "[Ordinal/Name Pointer] Table" start)
    set(table "")
    if(start GREATER_EQUAL 0)
        string(SUBSTRING "${raw}" ${start} -1 table)
        string(FIND "${table}" "\n\n" end)
        if(end GREATER_EQUAL 0)
            string(SUBSTRING "${table}" 0 ${end} table)
        endif()
    endif()
    string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${table}")
    set(mangled "")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
        list(APPEND mangled "${name}")
    endforeach()
else()
    message(FATAL_ERROR "FORMAT must be elf or pe")
endif()

# Demangle all names in one run of c++filt.
if(NOT CXXFILT)
    set(CXXFILT c++filt)
endif()
list(JOIN mangled "\n" joined)
string(MD5 tag "${LIBRARY}")
set(scratch "${CMAKE_CURRENT_BINARY_DIR}/exports-${tag}.txt")
file(WRITE "${scratch}" "${joined}\n")
execute_process(COMMAND "${CXXFILT}" INPUT_FILE "${scratch}"
    OUTPUT_VARIABLE demangled RESULT_VARIABLE rc)
file(REMOVE "${scratch}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CXXFILT} failed")
endif()
string(REGEX MATCHALL "[^\n]+" actual "${demangled}")
list(REMOVE_DUPLICATES actual)

include("${CMAKE_CURRENT_LIST_DIR}/CompareNameLists.cmake")
zorvel_compare_name_lists(Exports actual "${EXPECTED}")
list(LENGTH actual count)
message(STATUS "${count} exports as expected")
