# What the install adds to the folders' own install rules (each library's
# from zorvel_shared_library, host/'s for the host/ declarations):
#   accel-props and its files, component "accel-props" (InstallAccelProps.cmake)
#   share/ZorvelAcceleratorsFiller/SHA256SUMS, component "checksums": the
#       SHA-256 of every file that the libraries' components install, as
#       installed (stripped); from the prefix,
#       `sha256sum -c share/ZorvelAcceleratorsFiller/SHA256SUMS`
# Read only with ZORVEL_INSTALL; the components are listed in docs/building.md.

include(InstallAccelProps)

# Written last, over what the rules above it installed.
get_property(_summed GLOBAL PROPERTY ZORVEL_INSTALLED_library)
set(ZORVEL_INSTALL_CHECKSUMS "${CMAKE_INSTALL_DATADIR}/ZorvelAcceleratorsFiller/SHA256SUMS")
install(CODE "
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(_files \"\")
    foreach(_path IN ITEMS ${_summed})
        if(IS_DIRECTORY \"\${_root}/\${_path}\")
            file(GLOB_RECURSE _found LIST_DIRECTORIES false RELATIVE \"\${_root}\" \"\${_root}/\${_path}/*\")
            list(APPEND _files \${_found})
        else()
            list(APPEND _files \"\${_path}\")
        endif()
    endforeach()
    list(SORT _files)
    set(_sums \"\")
    foreach(_file IN LISTS _files)
        if(EXISTS \"\${_root}/\${_file}\")
            file(SHA256 \"\${_root}/\${_file}\" _hash)
        elseif(EXISTS \"${PROJECT_BINARY_DIR}/installed/\${_file}.sha256\")
            file(READ \"${PROJECT_BINARY_DIR}/installed/\${_file}.sha256\" _hash)
        else()
            message(STATUS \"SHA256SUMS: \${_file} never installed from this build, left out\")
            continue()
        endif()
        string(APPEND _sums \"\${_hash}  \${_file}\\n\")
    endforeach()
    message(STATUS \"Writing: \${_root}/${ZORVEL_INSTALL_CHECKSUMS}\")
    file(WRITE \"\${_root}/${ZORVEL_INSTALL_CHECKSUMS}\" \"\${_sums}\")
  endif()"
    COMPONENT library-dev)
