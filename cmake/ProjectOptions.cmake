# Settings shared by the project's own targets. Applied per target, so that
# nothing leaks into dependencies or into projects that include this one.

include(GenerateExportHeader)

include("${CMAKE_CURRENT_LIST_DIR}/Warnings.cmake")

# zorvel_configure_target(<target>): language level, warnings and hidden
# visibility for a target of this project.
function(zorvel_configure_target target)
    target_compile_features(${target} PRIVATE cxx_std_17)
    set_target_properties(${target} PROPERTIES
        CXX_EXTENSIONS OFF
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        POSITION_INDEPENDENT_CODE ON)
    zorvel_warnings(${target})
endfunction()

# zorvel_export_header(<target> <macro> <include path>): generates the header
# that defines <macro>, the export macro of the shared library <target>, as
# <include path> under the build tree's include directory (which the target
# gets as an include directory). <macro> exports while <target> is compiled
# (its DEFINE_SYMBOL, <target>_EXPORTS unless set) and imports elsewhere.
function(zorvel_export_header target macro path)
    set(_file "${PROJECT_BINARY_DIR}/include/${path}")
    string(REGEX REPLACE "_API$" "" _base "${macro}")
    generate_export_header(${target}
        BASE_NAME "${_base}"
        EXPORT_MACRO_NAME "${macro}"
        EXPORT_FILE_NAME "${_file}")
    target_include_directories(${target} PUBLIC
        "$<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>")
endfunction()

# zorvel_export_only_marked(<target> <version script>): the shared library
# <target> exports what its export macro marks and nothing else. On ELF the
# version script keeps the standard library's template instantiations, which
# keep default visibility, out of the dynamic symbol table; MinGW's linker
# would export every global symbol of a DLL in which nothing is marked.
function(zorvel_export_only_marked target script)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32 AND NOT APPLE)
        target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
    endif()
    if(MINGW)
        target_link_options(${target} PRIVATE "LINKER:--exclude-all-symbols")
    endif()
endfunction()
