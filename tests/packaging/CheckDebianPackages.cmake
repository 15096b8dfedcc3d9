# Makes the Debian packages of a build tree with CPack into an emptied
# directory and checks each with dpkg-deb and lintian:
#  - the files it holds, against expected/<package>.txt (a build-id as
#    <build-id>, the libdir as <libdir>, a * for any file name);
#  - its control fields: name, version (the project's, and the changelog's
#    latest entry's), architecture, section, Depends (a runtime package's
#    as dpkg-shlibdeps worked it out: the C and C++ runtimes, never a
#    zorvel-host; a -dev package's its runtime package at this version, and
#    Boost's headers for the plug-in's), each library's shlibs file against
#    its soname, its debug file named by its build-id, where gdb finds it;
#  - each -dev package's pkg-config files name /usr plainly, as Debian's do;
#  - lintian, with the packages' own overrides: no tag may remain, info
#    tags included.
# Then it unpacks all of them into one root, where accel-props must run
# with the packed plug-in and its private simulated host, and leaves that
# root in UNPACKED for the pkg-config test.
#
#   cmake -DBUILD_DIR=<build tree> -DOUT=<dir> -DUNPACKED=<dir> -DVERSION=<x.y.z>
#         -DLIBDIR=<libdir> -DEXPECTED=<dir> -DCHANGELOG=<packaging/debian/changelog>
#         -DDPKG_DEB=<dpkg-deb> -DLINTIAN=<lintian>
#         -DREADELF=<readelf> [-DGDB=<gdb>] [-DCONFIG=<config>] -P CheckDebianPackages.cmake

foreach(var BUILD_DIR OUT UNPACKED VERSION LIBDIR EXPECTED CHANGELOG READELF)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is required")
    endif()
endforeach()
foreach(tool DPKG_DEB LINTIAN)
    if(NOT ${tool})
        message(FATAL_ERROR "${tool} not found (Debian: apt-get install dpkg-dev lintian)")
    endif()
endforeach()

set(library libzorvel-accelerators-filler1)
set(library_dev libzorvel-accelerators-filler-dev)
set(dbgsym libzorvel-accelerators-filler1-dbgsym)
set(recorder libzorvel-host-profile1)
set(recorder_dev libzorvel-host-profile-dev)
set(recorder_dbgsym libzorvel-host-profile1-dbgsym)
set(tool zorvel-accel-props)
set(failures "")
macro(fail text)
    string(APPEND failures "${text}\n")
endmacro()

function(run out)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE errors
        RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${command} failed (${rc}):\n${output}\n${errors}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${OUT}" "${UNPACKED}")
file(MAKE_DIRECTORY "${OUT}" "${UNPACKED}")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/RunCPack.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CompareFileList.cmake")
zorvel_run_cpack("${BUILD_DIR}" "${OUT}" -G DEB)

# The packages' version is the project's; the changelog's latest entry must
# be for it.
file(STRINGS "${CHANGELOG}" entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^zorvel-accelerators-filler \\(${VERSION}\\) ")
    fail("${CHANGELOG}: the latest entry is not for version ${VERSION}: ${entry}")
endif()

run(arch dpkg --print-architecture)
function(field out deb name)
    run(value "${DPKG_DEB}" --field "${deb}" "${name}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(packages ${library} ${library_dev} ${dbgsym} ${recorder} ${recorder_dev} ${recorder_dbgsym} ${tool})
foreach(package IN LISTS packages)
    set(deb "${OUT}/${package}_${VERSION}_${arch}.deb")
    if(NOT EXISTS "${deb}")
        file(GLOB made "${OUT}/*.deb")
        message(FATAL_ERROR "cpack made no ${deb}; it made: ${made}")
    endif()
    set(deb_${package} "${deb}")

    # Contents: file and link names, without the directories.
    run(listing "${DPKG_DEB}" --contents "${deb}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(names "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^d")
            continue()
        endif()
        string(REGEX REPLACE "^[^ ]+ +[^ ]+ +[0-9]+ +[^ ]+ +[^ ]+ +" "" name "${line}")
        string(REGEX REPLACE "/\\.build-id/[0-9a-f][0-9a-f]/[0-9a-f]+\\.debug$"
            "/.build-id/<build-id>.debug" name "${name}")
        if(NOT name MATCHES "^\\./usr/lib/debug/")
            string(REPLACE "./usr/${LIBDIR}/" "./usr/<libdir>/" name "${name}")
        endif()
        list(APPEND names "${name}")
    endforeach()
    zorvel_compare_file_list(problems NAMES ${names} EXPECTED "${EXPECTED}/${package}.txt")
    foreach(problem IN LISTS problems)
        fail("${package}: ${problem}")
    endforeach()

    field(name "${deb}" Package)
    field(version "${deb}" Version)
    field(architecture "${deb}" Architecture)
    field(source "${deb}" Source)
    field(depends_${package} "${deb}" Depends)
    if(NOT name STREQUAL package OR NOT version STREQUAL VERSION
            OR NOT architecture STREQUAL arch OR NOT source STREQUAL "zorvel-accelerators-filler")
        fail("${package}: Package ${name}, Version ${version}, Architecture ${architecture}, Source ${source}")
    endif()
    if(depends_${package} MATCHES "zorvel-host([^-]|$)")
        fail("${package}: depends on a zorvel-host: ${depends_${package}}")
    endif()
    message(STATUS "${package}: Depends: ${depends_${package}}")

    run(unpacked_files "${DPKG_DEB}" --extract "${deb}" "${UNPACKED}")
endforeach()

# What dpkg-shlibdeps must have found: the runtimes of C and C++; the
# plug-in and the recorder for accel-props, at exactly this version.
foreach(package IN ITEMS ${library} ${recorder} ${tool})
    foreach(runtime IN ITEMS "libc6 \\(>= " "libstdc\\+\\+6 \\(>= " "libgcc-s1 \\(>= ")
        if(NOT depends_${package} MATCHES "(^|, )${runtime}")
            fail("${package}: Depends lacks ${runtime}: ${depends_${package}}")
        endif()
    endforeach()
endforeach()
foreach(needed IN ITEMS ${library} ${recorder})
    if(NOT depends_${tool} MATCHES "(^|, )${needed} \\(= ${VERSION}\\)(,|$)")
        fail("${tool}: Depends lacks ${needed} (= ${VERSION}): ${depends_${tool}}")
    endif()
endforeach()
# The -dbgsym and -dev packages: their runtime package at this version; the
# plug-in's headers include Boost's.
foreach(entry IN ITEMS "${dbgsym}|${library} (= ${VERSION})"
                       "${recorder_dbgsym}|${recorder} (= ${VERSION})"
                       "${library_dev}|${library} (= ${VERSION}), libboost-dev (>= 1.71)"
                       "${recorder_dev}|${recorder} (= ${VERSION})")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 package)
    list(GET entry 1 needed)
    if(NOT depends_${package} STREQUAL needed)
        fail("${package}: Depends is ${depends_${package}}, not ${needed}")
    endif()
endforeach()
foreach(pair IN ITEMS "${library}:libs" "${library_dev}:libdevel" "${dbgsym}:debug"
                      "${recorder}:libs" "${recorder_dev}:libdevel"
                      "${recorder_dbgsym}:debug" "${tool}:utils")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 package)
    list(GET pair 1 expected_section)
    field(section "${deb_${package}}" Section)
    if(NOT section STREQUAL expected_section)
        fail("${package}: Section ${section}, not ${expected_section}")
    endif()
endforeach()

# Each library package: its shlibs file describes the soname that the
# packed library carries, the ldconfig trigger is activated, the library has
# no run path, and its debug package's file is the one that gdb looks up for
# it: /usr/lib/debug/.build-id/<xx>/<rest>.debug of its build-id, where gdb
# finds the line information of one of its functions, the unpacked
# /usr/lib/debug standing in for the system's.
foreach(entry IN ITEMS
        "${library}|${dbgsym}|libzorvel-accelerators-filler|Zorvel::Tracking::Fillers::AcceleratorsPropertiesFiller::appendParams"
        "${recorder}|${recorder_dbgsym}|libzorvel-host-profile|Zorvel::Diagnostics::RecordHostProfile")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 package)
    list(GET entry 1 debug_package)
    list(GET entry 2 file_name)
    list(GET entry 3 function)
    set(shared "${UNPACKED}/usr/${LIBDIR}/${file_name}.so.${VERSION}")
    run(dynamic "${READELF}" -d "${shared}")
    if(NOT dynamic MATCHES "Library soname: \\[(lib[^]]+)\\.so\\.([0-9]+)\\]")
        message(FATAL_ERROR "no soname in ${shared}:\n${dynamic}")
    endif()
    set(shlibs_expected "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${package} (>= ${VERSION})")
    run(shlibs "${DPKG_DEB}" --info "${deb_${package}}" shlibs)
    if(NOT shlibs STREQUAL shlibs_expected)
        fail("${package}: shlibs is \"${shlibs}\", not \"${shlibs_expected}\"")
    endif()
    run(triggers "${DPKG_DEB}" --info "${deb_${package}}" triggers)
    if(NOT triggers MATCHES "^activate-noawait ldconfig")
        fail("${package}: triggers is \"${triggers}\"")
    endif()
    if(dynamic MATCHES "R(UN)?PATH")
        fail("${package}: ${file_name} has a run path:\n${dynamic}")
    endif()

    run(notes "${READELF}" -n "${shared}")
    if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
        message(FATAL_ERROR "no build-id in ${shared}")
    endif()
    if(NOT EXISTS "${UNPACKED}/usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
        fail("${debug_package}: no debug file for the library's build-id ${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
    elseif(GDB)
        execute_process(COMMAND "${GDB}" -nx -batch -iex "set debuginfod enabled off"
                -iex "set debug-file-directory ${UNPACKED}/usr/lib/debug" -ex "file ${shared}"
                -ex "info line ${function}"
            OUTPUT_VARIABLE gdb_output ERROR_VARIABLE gdb_errors)
        if(NOT gdb_output MATCHES "Line [0-9]+ of \"[^\"]+\\.cpp\"")
            fail("${debug_package}: gdb finds no line information through it:\n${gdb_output}${gdb_errors}")
        endif()
    endif()
endforeach()

# The -dev packages' pkg-config files: the prefix /usr, plainly.
foreach(module IN ITEMS zorvel-accelerators-filler zorvel-host-interface zorvel-host-profile)
    file(STRINGS "${UNPACKED}/usr/${LIBDIR}/pkgconfig/${module}.pc" prefix REGEX "^prefix=")
    if(NOT prefix STREQUAL "prefix=/usr")
        fail("${module}.pc: ${prefix}, not prefix=/usr")
    endif()
endforeach()

# The packed accel-props runs from the unpacked root: its run path finds the
# packed plug-in, the packed recorder and the private simulated host,
# nothing else; --record uses the recorder.
unset(ENV{LD_LIBRARY_PATH})
execute_process(COMMAND "${UNPACKED}/usr/bin/accel-props"
    OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE rc)
string(REGEX MATCHALL "[A-Z_]+_(AVAILABLE|ENABLED) +(YES|NO)" properties "${report}")
list(LENGTH properties count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 8)
    fail("the packed accel-props exited with ${rc} and printed:\n${report}${errors}")
endif()
execute_process(COMMAND "${UNPACKED}/usr/bin/accel-props" --record
    OUTPUT_VARIABLE recorded ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT recorded MATCHES "\"description\": \"Recorded from the host's media core")
    fail("the packed accel-props --record exited with ${rc} and printed:\n${recorded}${errors}")
endif()
run(tool_dynamic "${READELF}" -d "${UNPACKED}/usr/bin/accel-props")
if(NOT tool_dynamic MATCHES "RUNPATH\\)[^\n]*\\[\\$ORIGIN/")
    fail("${tool}: accel-props has no run path relative to itself:\n${tool_dynamic}")
endif()

# lintian: every tag is fixed or overridden, with its reason, in the
# packages' overrides.
set(debs "")
foreach(package IN LISTS packages)
    list(APPEND debs "${deb_${package}}")
endforeach()
execute_process(COMMAND "${LINTIAN}" --display-info --fail-on error,warning,info ${debs}
    OUTPUT_VARIABLE lintian_output ERROR_VARIABLE lintian_errors RESULT_VARIABLE rc)
string(REGEX MATCHALL "(^|\n)[EWIPX]: [^\n]+" tags "${lintian_output}")
if(NOT rc EQUAL 0 OR tags)
    fail("lintian (${rc}):\n${lintian_output}${lintian_errors}")
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
list(LENGTH packages count)
message(STATUS "${count} packages checked, lintian clean, unpacked into ${UNPACKED}")
