# Shows that the installed plug-in is stripped and that gdb finds its
# symbols through the GNU debug link to the separately installed debug file:
# installs component "library" alone into an emptied prefix and expects no
# line information for FUNCTION there, then adds component "debug" and
# expects it. gdb's global debug directory points at an empty directory, so
# the file beside the library is the only place the symbols can come from.
#
#   cmake -DBUILD_DIR=<build tree> -DPREFIX=<dir> -DLIBRARY=<path in prefix>
#         -DFUNCTION=<qualified name> -DGDB=<gdb> [-DCONFIG=<config>]
#         -P CheckDebugLink.cmake

file(REMOVE_RECURSE "${PREFIX}")
file(MAKE_DIRECTORY "${PREFIX}/no-global-debug")

function(install_component component)
    set(command "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
        --component ${component})
    if(CONFIG)
        list(APPEND command --config "${CONFIG}")
    endif()
    execute_process(COMMAND ${command} OUTPUT_QUIET RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "installing component ${component} failed")
    endif()
endfunction()

function(gdb_info_line out)
    execute_process(COMMAND "${GDB}" -nx -batch
            -iex "set debuginfod enabled off"
            -iex "set debug-file-directory ${PREFIX}/no-global-debug"
            -ex "file ${PREFIX}/${LIBRARY}"
            -ex "info line ${FUNCTION}"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    set(${out} "${output}${errors}" PARENT_SCOPE)
endfunction()

set(found_line "Line [0-9]+ of \"[^\"]+\\.cpp\"")

install_component(library)
gdb_info_line(stripped)
if(stripped MATCHES "${found_line}")
    message(FATAL_ERROR "the installed library alone has line information:\n${stripped}")
endif()

install_component(debug)
gdb_info_line(with_debug)
if(NOT with_debug MATCHES "${found_line}")
    message(FATAL_ERROR "gdb found no line information through the debug file:\n${with_debug}")
endif()
string(REGEX MATCH "${found_line}[^\n]*" line "${with_debug}")
message(STATUS "${line}")
