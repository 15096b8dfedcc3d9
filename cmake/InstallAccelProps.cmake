# Install rules of the demo host accel-props, component "accel-props":
#   <bindir>/accel-props
#   <libdir>/zorvel-accel-props/libzorvel-host.so   the simulated host
#   <mandir>/man1/accel-props.1.gz
#   <datadir>/doc/zorvel-accel-props/               host-profiles.md, the
#       profile schema, examples/ and the copyright file
# The simulated host carries the name of the real host's library, so it goes
# into a directory of the tool's own, found through the tool's run path
# ($ORIGIN, so the install stays relocatable), never into the public libdir
# where it would stand in for the host application's library. Both binaries
# are installed stripped. Not on Windows, where a DLL is looked up beside the
# program and a private directory cannot be had.

if(NOT TARGET accel-props OR WIN32)
    return()
endif()

set(ZORVEL_ACCEL_PROPS_PRIVATE_DIR "${CMAKE_INSTALL_LIBDIR}/zorvel-accel-props")
set(ZORVEL_ACCEL_PROPS_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/zorvel-accel-props")

# The run path: the private directory, then the libdir of the plug-in and
# the recorder (the system's own for a /usr install; needed for one into any
# other prefix).
file(RELATIVE_PATH _to_private "/${CMAKE_INSTALL_BINDIR}" "/${ZORVEL_ACCEL_PROPS_PRIVATE_DIR}")
file(RELATIVE_PATH _to_libdir "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
set_target_properties(accel-props PROPERTIES
    INSTALL_RPATH "\$ORIGIN/${_to_private};\$ORIGIN/${_to_libdir}")
# The packed binaries are the same bytes from any folder, like the plug-in,
# and hardened as Debian builds programs: accel-props reads profiles from
# other machines. Both are bound at load time; the string and memory
# functions of accel-props and of its core library, which reads the
# profiles, are checked where their sizes are known (optimised builds only,
# as glibc requires). The simulated host, which the benchmarks measure,
# keeps its code as measured.
zorvel_reproducible(accel-props accel_props_core zorvel_simhost)
set_target_properties(accel-props PROPERTIES BUILD_RPATH_USE_ORIGIN ON)
if(NOT APPLE)
    target_link_options(accel-props PRIVATE "LINKER:-z,now")
    target_link_options(zorvel_simhost PRIVATE "LINKER:-z,now")
endif()
foreach(_target IN ITEMS accel-props accel_props_core)
    target_compile_definitions(${_target} PRIVATE
        "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>")
endforeach()

install(TARGETS accel-props RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT accel-props)
install(TARGETS zorvel_simhost LIBRARY DESTINATION "${ZORVEL_ACCEL_PROPS_PRIVATE_DIR}"
    COMPONENT accel-props NAMELINK_SKIP)
if(CMAKE_OBJCOPY)
    foreach(_file IN ITEMS "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:accel-props>"
                           "${ZORVEL_ACCEL_PROPS_PRIVATE_DIR}/$<TARGET_FILE_NAME:zorvel_simhost>")
        install(CODE "
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-debug --strip-unneeded --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_file}\" RESULT_VARIABLE _rc)
            if(NOT _rc EQUAL 0)
                message(FATAL_ERROR \"stripping ${_file} failed\")
            endif()" COMPONENT accel-props)
    endforeach()
endif()

# The manual page gzip-compressed, as man reads it and Debian wants it:
# no name or time in the gzip header (-n), so the same bytes each time.
find_program(ZORVEL_GZIP NAMES gzip REQUIRED)
set(_man "${PROJECT_BINARY_DIR}/man/accel-props.1.gz")
add_custom_command(OUTPUT "${_man}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man"
    COMMAND "${ZORVEL_GZIP}" -9n -c "${PROJECT_SOURCE_DIR}/docs/man/accel-props.1" > "${_man}"
    DEPENDS "${PROJECT_SOURCE_DIR}/docs/man/accel-props.1"
    COMMENT "Compressing the manual page of accel-props")
add_custom_target(zorvel_accel_props_man ALL DEPENDS "${_man}")

install(FILES "${_man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT accel-props)
install(FILES
        "${PROJECT_SOURCE_DIR}/docs/host-profiles.md"
        "${PROJECT_SOURCE_DIR}/docs/host-profile.schema.json"
        "${PROJECT_SOURCE_DIR}/packaging/debian/copyright"
    DESTINATION "${ZORVEL_ACCEL_PROPS_DOC_DIR}" COMPONENT accel-props)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/"
    DESTINATION "${ZORVEL_ACCEL_PROPS_DOC_DIR}/examples" COMPONENT accel-props
    FILES_MATCHING PATTERN "*.json")
