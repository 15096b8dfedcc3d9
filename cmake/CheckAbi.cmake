# Compares the binary interface of a shared library with a committed
# baseline made by abidw (scripts/abi-baseline). Fails with abidiff's report
# on any difference: a changed, added or removed function or variable of the
# interface, a changed class layout, vtable, base class or parameter type.
#
#   cmake -DABIDIFF=<abidiff> -DBASELINE=<file.abi> -DLIBRARY=<file>
#         -P CheckAbi.cmake

execute_process(COMMAND "${ABIDIFF}" --no-show-locs "${BASELINE}" "${LIBRARY}"
    OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The binary interface of ${LIBRARY} differs from ${BASELINE} "
        "(abidiff exit status ${rc}); if that is intended, update the baseline with "
        "scripts/abi-baseline.\n${report}${errors}")
endif()
message(STATUS "binary interface as in ${BASELINE}")
