# pkg-config files of the installed package, for hosts built with Meson,
# autotools or a plain Makefile:
#   zorvel-accelerators-filler   the plug-in; requires zorvel-host-interface
#   zorvel-host-interface        the host/ declarations, for the host's own
#                                library zorvel-host that implements them
#   zorvel-host-profile          the host profile recorder (component
#                                "recorder")
# generated from the install directories into <libdir>/pkgconfig, component
# "library" but for the recorder's. Their prefix is ${pcfiledir}/<the way up to the prefix>, so they
# stay right wherever the tree is unpacked or moved. Sets
# ZORVEL_PKGCONFIG_FILES, the library's paths relative to the prefix.

set(ZORVEL_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
    CACHE STRING "Where the pkg-config files go, relative to the install prefix")
foreach(_dir IN ITEMS ZORVEL_INSTALL_PKGCONFIGDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
    if(IS_ABSOLUTE "${${_dir}}")
        message(FATAL_ERROR "${_dir} must be relative to the prefix for the pkg-config files")
    endif()
endforeach()
file(RELATIVE_PATH ZORVEL_PC_TO_PREFIX "/prefix/${ZORVEL_INSTALL_PKGCONFIGDIR}" "/prefix")
string(REGEX REPLACE "/$" "" ZORVEL_PC_TO_PREFIX "${ZORVEL_PC_TO_PREFIX}")

# Boost's headers, which the host/ declarations include: Debian's Boost has
# no pkg-config file and its headers are in the compiler's default path;
# a Boost elsewhere on this machine goes into Cflags. A cross build's Boost
# is the build machine's, not the host's: it stays out.
set(ZORVEL_PC_BOOST_CFLAGS "")
if(NOT CMAKE_CROSSCOMPILING)
    foreach(_dir IN LISTS Boost_INCLUDE_DIRS)
        if(NOT _dir IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
            string(APPEND ZORVEL_PC_BOOST_CFLAGS " -I${_dir}")
        endif()
    endforeach()
endif()

set(ZORVEL_PKGCONFIG_FILES "")
foreach(_name IN ITEMS zorvel-accelerators-filler zorvel-host-interface)
    configure_file("${CMAKE_CURRENT_LIST_DIR}/pkgconfig/${_name}.pc.in"
        "${PROJECT_BINARY_DIR}/pkgconfig/${_name}.pc" @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/${_name}.pc"
        DESTINATION "${ZORVEL_INSTALL_PKGCONFIGDIR}")
    list(APPEND ZORVEL_PKGCONFIG_FILES "${ZORVEL_INSTALL_PKGCONFIGDIR}/${_name}.pc")
endforeach()

if(TARGET zorvel_host_profile)
    configure_file("${CMAKE_CURRENT_LIST_DIR}/pkgconfig/zorvel-host-profile.pc.in"
        "${PROJECT_BINARY_DIR}/pkgconfig/zorvel-host-profile.pc" @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/zorvel-host-profile.pc"
        DESTINATION "${ZORVEL_INSTALL_PKGCONFIGDIR}" COMPONENT recorder)
endif()
