# Debug information beside the binary, not inside it.
#
#   zorvel_split_debug_info(<target>)
#       After each link, copies the target's debug information into
#       <target file>.debug (objcopy --only-keep-debug). The build tree's
#       binary keeps its own, so tests and debuggers there need nothing else.
#
#   zorvel_install_stripped(<target> DESTINATION <dir> [COMPONENT <name>]
#                           DEBUG_COMPONENT <name>)
#       After the target is installed into <dir> (in COMPONENT, by default
#       the directory's default component), strips the installed file
#       and gives it a GNU debug link to <target file name>.debug, which is
#       installed into <dir> too, in component <name> alone. gdb looks for a
#       debug link's file beside the binary first, so installing that
#       component into the same prefix is all a debugging session needs.
#
# ELF and PE with GNU binutils (CMAKE_OBJCOPY); MSVC builds have their PDB
# instead, and elsewhere both functions do nothing.

function(_zorvel_split_debug_supported out)
    if(CMAKE_OBJCOPY AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT MSVC AND NOT APPLE)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# objcopy writes the time of day into a PE file's header where the linker
# wrote none (--no-insert-timestamp), unless SOURCE_DATE_EPOCH gives it one:
# 0, as the linker's.
function(_zorvel_objcopy out)
    if(WIN32)
        set(${out} "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=0 "${CMAKE_OBJCOPY}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_OBJCOPY}" PARENT_SCOPE)
    endif()
endfunction()

function(zorvel_split_debug_info target)
    _zorvel_split_debug_supported(supported)
    if(NOT supported)
        return()
    endif()
    _zorvel_objcopy(objcopy)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${objcopy} --only-keep-debug
            "$<TARGET_FILE:${target}>" "$<TARGET_FILE:${target}>.debug"
        COMMENT "Copying the debug information of ${target}"
        VERBATIM)
endfunction()

function(zorvel_install_stripped target)
    cmake_parse_arguments(ARG "" "DESTINATION;COMPONENT;DEBUG_COMPONENT" "" ${ARGN})
    _zorvel_split_debug_supported(supported)
    if(NOT supported)
        return()
    endif()
    # Runs after the install rules of the target, in its component, on the
    # installed copy (whose run path the install has already rewritten).
    # Removing an earlier debug link first keeps a repeated install working.
    _zorvel_objcopy(objcopy)
    list(JOIN objcopy "\" \"" objcopy)
    set(component "")
    if(ARG_COMPONENT)
        set(component COMPONENT "${ARG_COMPONENT}")
    endif()
    install(CODE "
        set(_file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_DESTINATION}/$<TARGET_FILE_NAME:${target}>\")
        execute_process(COMMAND \"${objcopy}\" --strip-debug --strip-unneeded
                --remove-section=.gnu_debuglink --remove-section=.comment
                \"--add-gnu-debuglink=$<TARGET_FILE:${target}>.debug\" \"\${_file}\"
            RESULT_VARIABLE _rc)
        if(NOT _rc EQUAL 0)
            message(FATAL_ERROR \"stripping \${_file} failed\")
        endif()" ${component})
    install(FILES "$<TARGET_FILE:${target}>.debug"
        DESTINATION "${ARG_DESTINATION}"
        COMPONENT "${ARG_DEBUG_COMPONENT}")
endfunction()
