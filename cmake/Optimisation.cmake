# Optimisation settings of the plug-in, chosen by the presets from the
# benchmarks' measurements (docs/performance.md). Applied per target to the
# plug-in, the helper module compiled into it, and the benchmarks' floor,
# which is built like the plug-in. The options are declared with the
# others, in the top-level CMakeLists.txt.
#
#   ZORVEL_O3      GCC/Clang: -O3 instead of the configuration's level in
#                  optimised configurations
#   ZORVEL_LTO     link-time optimisation across the plug-in and the helper
#   ZORVEL_NO_PLT  ELF: call the host's functions through the GOT, not a PLT

if(ZORVEL_LTO)
    include(CheckIPOSupported)
    check_ipo_supported(RESULT _zorvel_ipo OUTPUT _zorvel_ipo_output LANGUAGES CXX)
    if(NOT _zorvel_ipo)
        message(WARNING "ZORVEL_LTO: link-time optimisation not supported: ${_zorvel_ipo_output}")
        set(ZORVEL_LTO OFF)  # for this configure only
    endif()
endif()

# zorvel_optimise_like_plugin(<target>)
function(zorvel_optimise_like_plugin target)
    if(ZORVEL_O3 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        # Comes after the configuration's flags on the command line, so it wins.
        target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O3>)
    endif()
    if(ZORVEL_LTO)
        set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
    endif()
    if(ZORVEL_NO_PLT AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32 AND NOT APPLE)
        target_compile_options(${target} PRIVATE -fno-plt)
    endif()
endfunction()
