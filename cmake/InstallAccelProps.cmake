# Install rules of the demo host accel-props, component "accel-props":
#   <bindir>/accel-props
#   <libdir>/zorvel-accel-props/libzorvel-host.so   the simulated host
#   <mandir>/man1/accel-props.1.gz
#   <datadir>/doc/zorvel-accel-props/               host-profiles.md, the
#       profile schema, examples/ and the copyright file
# The simulated host carries the name of the real host's library, so it goes
# into a directory of the tool's own, found through the tool's run path
# ($ORIGIN, so the install stays relocatable), never into the public libdir
# where it would stand in for the host application's library.
#
# On Windows, where a program finds its DLLs beside itself, that directory
# is the tool's folder zorvel-accel-props/: accel-props.exe with every DLL
# it loads (the simulated host, this build's plug-in and recorder, the MinGW
# runtime), host-profiles.md, the profile schema, examples/ and the
# copyright file; the simulated host never sits in the plug-in's bin/.
# CPack packs the component as an archive of its own (Packaging.cmake).
# MinGW builds only: an MSVC build's runtime is not this build's to ship.
#
# The binaries are installed stripped.

if(NOT TARGET accel-props OR (WIN32 AND NOT MINGW))
    return()
endif()

if(WIN32)
    set(ZORVEL_ACCEL_PROPS_BIN_DIR zorvel-accel-props)
    set(ZORVEL_ACCEL_PROPS_PRIVATE_DIR "${ZORVEL_ACCEL_PROPS_BIN_DIR}")
    set(ZORVEL_ACCEL_PROPS_DOC_DIR "${ZORVEL_ACCEL_PROPS_BIN_DIR}")
    # Packaging.cmake: the component's archive.
    set(ZORVEL_ACCEL_PROPS_ARCHIVE ON)
else()
    set(ZORVEL_ACCEL_PROPS_BIN_DIR "${CMAKE_INSTALL_BINDIR}")
    set(ZORVEL_ACCEL_PROPS_PRIVATE_DIR "${CMAKE_INSTALL_LIBDIR}/zorvel-accel-props")
    set(ZORVEL_ACCEL_PROPS_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/zorvel-accel-props")
endif()

# The packed binaries are the same bytes from any folder, like the plug-in.
zorvel_reproducible(accel-props accel_props_core zorvel_simhost)

if(NOT WIN32)
    # The run path: the private directory, then the libdir of the plug-in and
    # the recorder (the system's own for a /usr install; needed for one into
    # any other prefix).
    file(RELATIVE_PATH _to_private "/${CMAKE_INSTALL_BINDIR}" "/${ZORVEL_ACCEL_PROPS_PRIVATE_DIR}")
    file(RELATIVE_PATH _to_libdir "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
    set_target_properties(accel-props PROPERTIES
        INSTALL_RPATH "\$ORIGIN/${_to_private};\$ORIGIN/${_to_libdir}")
    set_target_properties(accel-props PROPERTIES BUILD_RPATH_USE_ORIGIN ON)
    # Hardened as Debian builds programs: accel-props reads profiles from
    # other machines. Both are bound at load time; the string and memory
    # functions of accel-props and of its core library, which reads the
    # profiles, are checked where their sizes are known (optimised builds
    # only, as glibc requires). The simulated host, which the benchmarks
    # measure, keeps its code as measured.
    if(NOT APPLE)
        target_link_options(accel-props PRIVATE "LINKER:-z,now")
        target_link_options(zorvel_simhost PRIVATE "LINKER:-z,now")
    endif()
    foreach(_target IN ITEMS accel-props accel_props_core)
        target_compile_definitions(${_target} PRIVATE
            "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>")
    endforeach()

    install(TARGETS accel-props RUNTIME DESTINATION "${ZORVEL_ACCEL_PROPS_BIN_DIR}"
        COMPONENT accel-props)
    install(TARGETS zorvel_simhost LIBRARY DESTINATION "${ZORVEL_ACCEL_PROPS_PRIVATE_DIR}"
        COMPONENT accel-props NAMELINK_SKIP)
    set(_stripped "${ZORVEL_ACCEL_PROPS_BIN_DIR}/$<TARGET_FILE_NAME:accel-props>"
                  "${ZORVEL_ACCEL_PROPS_PRIVATE_DIR}/$<TARGET_FILE_NAME:zorvel_simhost>")
else()
    # The plug-in and the recorder beside the program too: their own
    # components put them into bin/, where the program does not look.
    set(_stripped)
    foreach(_target IN ITEMS accel-props zorvel_simhost zorvel_accelerators_filler
                             zorvel_host_profile)
        install(PROGRAMS "$<TARGET_FILE:${_target}>"
            DESTINATION "${ZORVEL_ACCEL_PROPS_BIN_DIR}" COMPONENT accel-props)
        list(APPEND _stripped "${ZORVEL_ACCEL_PROPS_BIN_DIR}/$<TARGET_FILE_NAME:${_target}>")
    endforeach()
    # The runtime DLLs go with their licences, which ask that their notices
    # travel with every copy: the copyright file of the Debian package that
    # holds each DLL, as licenses/<package>.copyright.
    set(_licensed)
    foreach(_dll IN LISTS ZORVEL_MINGW_RUNTIME_DLLS)
        install(PROGRAMS "${_dll}" DESTINATION "${ZORVEL_ACCEL_PROPS_BIN_DIR}"
            COMPONENT accel-props)
        get_filename_component(_name "${_dll}" NAME)
        list(APPEND _stripped "${ZORVEL_ACCEL_PROPS_BIN_DIR}/${_name}")
        get_filename_component(_real "${_dll}" REALPATH)
        execute_process(COMMAND dpkg-query -S "${_real}" OUTPUT_VARIABLE _owner
            RESULT_VARIABLE _rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX REPLACE ":.*" "" _package "${_owner}")
        if(NOT _rc EQUAL 0 OR NOT EXISTS "/usr/share/doc/${_package}/copyright")
            message(FATAL_ERROR "no licence found for ${_dll}: the Debian package that "
                                "holds it should have /usr/share/doc/<package>/copyright")
        endif()
        if(NOT _package IN_LIST _licensed)
            list(APPEND _licensed "${_package}")
            install(FILES "/usr/share/doc/${_package}/copyright"
                DESTINATION "${ZORVEL_ACCEL_PROPS_DOC_DIR}/licenses"
                RENAME "${_package}.copyright" COMPONENT accel-props)
        endif()
    endforeach()
endif()

# Stripped in place; objcopy writes the time of day into a PE file's header
# unless SOURCE_DATE_EPOCH gives it the linker's zero time stamp.
if(CMAKE_OBJCOPY)
    set(_objcopy "${CMAKE_OBJCOPY}")
    if(WIN32)
        set(_objcopy "${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=0 \"${CMAKE_OBJCOPY}")
    endif()
    foreach(_file IN LISTS _stripped)
        install(CODE "
            execute_process(COMMAND \"${_objcopy}\" --strip-debug --strip-unneeded --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_file}\" RESULT_VARIABLE _rc)
            if(NOT _rc EQUAL 0)
                message(FATAL_ERROR \"stripping ${_file} failed\")
            endif()" COMPONENT accel-props)
    endforeach()
endif()

# The manual page gzip-compressed, as man reads it and Debian wants it:
# no name or time in the gzip header (-n), so the same bytes each time.
if(NOT WIN32)
    find_program(ZORVEL_GZIP NAMES gzip REQUIRED)
    set(_man "${PROJECT_BINARY_DIR}/man/accel-props.1.gz")
    add_custom_command(OUTPUT "${_man}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man"
        COMMAND "${ZORVEL_GZIP}" -9n -c "${PROJECT_SOURCE_DIR}/docs/man/accel-props.1" > "${_man}"
        DEPENDS "${PROJECT_SOURCE_DIR}/docs/man/accel-props.1"
        COMMENT "Compressing the manual page of accel-props")
    add_custom_target(zorvel_accel_props_man ALL DEPENDS "${_man}")
    install(FILES "${_man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT accel-props)
endif()

install(FILES
        "${PROJECT_SOURCE_DIR}/docs/host-profiles.md"
        "${PROJECT_SOURCE_DIR}/docs/host-profile.schema.json"
        "${PROJECT_SOURCE_DIR}/packaging/debian/copyright"
    DESTINATION "${ZORVEL_ACCEL_PROPS_DOC_DIR}" COMPONENT accel-props)
# The profiles alone: examples/dask/ is an example for a cluster, not a profile.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/"
    DESTINATION "${ZORVEL_ACCEL_PROPS_DOC_DIR}/examples" COMPONENT accel-props
    FILES_MATCHING PATTERN "*.json" PATTERN "dask" EXCLUDE)
