# zorvel_run_cpack(<build dir> <out dir> [<cpack arguments>...]): for the
# scripts that pack a build tree in a test (cmake -P). Runs the cpack beside
# the running cmake (else the first on PATH) on <build dir>'s CPack
# configuration, writing into <out dir>, with -C ${CONFIG} when the script
# was given CONFIG; stops with cpack's output when it fails.
function(zorvel_run_cpack build_dir out_dir)
    get_filename_component(cmake_dir "${CMAKE_COMMAND}" DIRECTORY)
    find_program(ZORVEL_CPACK NAMES cpack HINTS "${cmake_dir}" NO_DEFAULT_PATH)
    if(NOT ZORVEL_CPACK)
        find_program(ZORVEL_CPACK NAMES cpack REQUIRED)
    endif()
    set(command "${ZORVEL_CPACK}" ${ARGN} --config "${build_dir}/CPackConfig.cmake" -B "${out_dir}")
    if(CONFIG)
        list(APPEND command -C "${CONFIG}")
    endif()
    execute_process(COMMAND ${command} OUTPUT_VARIABLE output ERROR_VARIABLE output
        RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cpack failed (${rc}):\n${output}")
    endif()
endfunction()
