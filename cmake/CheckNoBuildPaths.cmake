# Checks installed binaries for traces of the machine that built them: no
# run path (ELF RPATH/RUNPATH, from objdump -p) and no string holding the
# source or build tree's path.
#
#   cmake -DFILES=<file;...> -DPATHS=<dir;...> -DOBJDUMP=<objdump>
#         -P CheckNoBuildPaths.cmake

set(report "")
foreach(file IN LISTS FILES)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} is not installed")
    endif()
    execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} failed on ${file}")
    endif()
    string(REGEX MATCHALL "\n *(RPATH|RUNPATH) [^\n]*" paths "${headers}")
    foreach(entry IN LISTS paths)
        string(STRIP "${entry}" entry)
        string(APPEND report "\n  ${file}: ${entry}")
    endforeach()
    file(STRINGS "${file}" strings)
    foreach(string IN LISTS strings)
        foreach(path IN LISTS PATHS)
            string(FIND "${string}" "${path}" at)
            if(at GREATER_EQUAL 0)
                string(SUBSTRING "${string}" ${at} 160 excerpt)
                string(APPEND report "\n  ${file}: \"${excerpt}\"")
            endif()
        endforeach()
    endforeach()
endforeach()
if(report)
    message(FATAL_ERROR "build traces in installed files:${report}")
endif()
list(LENGTH FILES count)
message(STATUS "${count} files without run path or build paths")
