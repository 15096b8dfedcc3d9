# Installs a build tree into an emptied prefix, so that what a test finds
# there is exactly what the install rules put.
#
#   cmake -DBUILD_DIR=<build tree> -DPREFIX=<dir> [-DCONFIG=<config>] -P InstallFresh.cmake

if(NOT BUILD_DIR OR NOT PREFIX)
    message(FATAL_ERROR "BUILD_DIR and PREFIX are required")
endif()
file(REMOVE_RECURSE "${PREFIX}")
set(command "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")
if(CONFIG)
    list(APPEND command --config "${CONFIG}")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installing ${BUILD_DIR} into ${PREFIX} failed")
endif()
