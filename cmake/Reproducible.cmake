# Reproducible binaries: the same commit gives the same bytes, whatever the
# folder it is built in and whenever.
#
#   zorvel_reproducible(<target>...)
#
# For each target (applied per target, nothing global):
#  - debug information and __FILE__ name the source tree as "." and the build
#    tree as "./build" (and the MinGW dependency prefix as /windows-deps),
#    not by their absolute paths. -fdebug-prefix-map and
#    -fmacro-prefix-map rather than -ffile-prefix-map, which would also remap
#    the paths that the coverage build's gcov data must keep.
#  - ELF: a SHA-1 build-id, computed from the contents and so as deterministic
#    as they are.
#  - PE: no link time in the COFF header (--no-insert-timestamp).
# Sources are listed in fixed order (never globbed), so objects reach the
# archiver and the linker in the same order every time. The build embeds no
# time (no __DATE__/__TIME__; SplitDebugInfo.cmake runs objcopy on PE files
# with SOURCE_DATE_EPOCH=0, the linker's zero time stamp).

function(zorvel_reproducible)
    foreach(target IN LISTS ARGN)
        if(MSVC OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
            continue()
        endif()
        # The build tree last: GCC tries the last given map first, Clang the
        # longest prefix first; either picks the build tree inside the source.
        # The MinGW build's dependency prefix (glog's and Boost's headers),
        # wherever scripts/windows-deps put it, becomes /windows-deps.
        set(maps "${PROJECT_SOURCE_DIR}=.")
        if(ZORVEL_WINDOWS_DEPS_PREFIX)
            list(APPEND maps "${ZORVEL_WINDOWS_DEPS_PREFIX}=/windows-deps")
        endif()
        list(APPEND maps "${PROJECT_BINARY_DIR}=./build")
        foreach(map IN LISTS maps)
            target_compile_options(${target} PRIVATE
                "-fdebug-prefix-map=${map}" "-fmacro-prefix-map=${map}")
        endforeach()
        get_target_property(type ${target} TYPE)
        if(type MATCHES "SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE")
            # With link-time optimisation the debug information is written at
            # link time, in the build tree: the link needs the same maps.
            foreach(map IN LISTS maps)
                target_link_options(${target} PRIVATE "-fdebug-prefix-map=${map}")
            endforeach()
            if(WIN32)
                target_link_options(${target} PRIVATE "LINKER:--no-insert-timestamp")
            elseif(NOT APPLE)
                target_link_options(${target} PRIVATE "LINKER:--build-id=sha1")
            endif()
        endif()
    endforeach()
endfunction()
