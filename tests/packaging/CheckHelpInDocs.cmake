# Checks the docs of accel-props against its help text, the one source of
# its options and exit statuses (`accel-props --help`):
# - the manual page (rendered) and the host profiles guide name every option
#   that --help lists, the manual page each in its OPTIONS, and list exactly
#   the exit statuses of --help, each with the words that open its meaning
#   there (up to the first ":" or "("), and its profile size limit;
# - the README, which points to --help for them, lists no exit statuses;
# - in all three, every option given to accel-props or scripts/run, and every
#   option alone in a code span, is one that --help lists, and each value
#   given to --format is one of its choices, which `--format a|b` lists all
#   of, for one command; the subcommands' options and choices count with the
#   program's.
#
#   cmake -DPROGRAM=<accel-props> [-DEMULATOR=<a|b>] -DMANDOC=<mandoc>
#         -DPAGE=<accel-props.1> -DGUIDE=<host-profiles.md> -DREADME=<README.md>
#         -P CheckHelpInDocs.cmake
cmake_minimum_required(VERSION 3.21)

foreach(var PROGRAM PAGE GUIDE README)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is required")
    endif()
endforeach()
if(NOT MANDOC)
    message(FATAL_ERROR "mandoc not found (Debian: apt-get install mandoc)")
endif()
set(failures "")
macro(fail message)
    string(APPEND failures "${message}\n")
endmacro()

string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help exited with ${rc}")
endif()
string(REPLACE "\r\n" "\n" help "${help}")

# The options: the names at the start of each entry of the help's option
# list ("  -h,--help   text", "  --format TEXT:{table,json}=table"), of the
# program and of each of its subcommands ("Subcommands:" lists them, each
# with a help of its own). Each command's choices of --format are a set of
# their own.
# help_options(<text>): appends to `options` and `format_sets`.
macro(help_options text)
    string(REGEX MATCHALL "\n  +-[-a-z,]+" entries "${text}")
    foreach(entry IN LISTS entries)
        string(STRIP "${entry}" entry)
        string(REPLACE "," ";" names "${entry}")
        list(APPEND options ${names})
    endforeach()
    if("${text}" MATCHES "\n  --format [A-Z]+:{([a-z,]+)}")
        string(REPLACE "," ";" choices "${CMAKE_MATCH_1}")
        list(SORT choices)
        string(REPLACE ";" "," choices "${choices}")
        list(APPEND format_sets "${choices}")
    endif()
endmacro()
set(options "")
set(format_sets "")
help_options("${help}")
if(NOT format_sets)
    message(FATAL_ERROR "found no choices of --format in the help text:\n${help}")
endif()
if(help MATCHES "\nSubcommands:\n(.*)")
    string(REGEX REPLACE "\n[^ ].*" "" block "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "(^|\n)  [a-z]+ " commands "${block}")
    foreach(command IN LISTS commands)
        string(STRIP "${command}" command)
        execute_process(COMMAND ${emulator} "${PROGRAM}" ${command} --help
                        OUTPUT_VARIABLE command_help RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "${PROGRAM} ${command} --help exited with ${rc}")
        endif()
        string(REPLACE "\r\n" "\n" command_help "${command_help}")
        help_options("${command_help}")
    endforeach()
endif()
list(REMOVE_DUPLICATES options)
list(LENGTH options count)
if(count LESS 2)
    message(FATAL_ERROR "found no options in the help text:\n${help}")
endif()
string(REPLACE "," ";" formats "${format_sets}")
list(REMOVE_DUPLICATES formats)

# The exit statuses: "  <n>  <meaning>" with its lines indented further, up
# to the first line that starts in the first column. The key words of a
# meaning are those before its first ":" or "(".
if(NOT help MATCHES "\nExit status:\n(.*)")
    message(FATAL_ERROR "the help text has no exit statuses:\n${help}")
endif()
string(REGEX REPLACE "\n[^ ].*" "" block "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "(^|\n)  [0-9]+  " numbers "${block}")
set(statuses "")
foreach(number IN LISTS numbers)
    string(STRIP "${number}" number)
    string(REGEX MATCH "(^|\n)  ${number}  ([^\n]*)" _ "${block}")
    string(REGEX REPLACE "[:(].*" "" words "${CMAKE_MATCH_2}")
    string(STRIP "${words}" words)
    string(TOLOWER "${words}" words)
    list(APPEND statuses ${number})
    set(meaning_${number} "${words}")
endforeach()
list(LENGTH statuses count)
if(count LESS 2)
    message(FATAL_ERROR "found no exit statuses in the help text:\n${block}")
endif()
if(NOT help MATCHES "at most ([0-9]+) MiB")
    message(FATAL_ERROR "the help text does not say how long a profile may be:\n${help}")
endif()
set(size_limit "${CMAKE_MATCH_1} MiB")

# plain(<var> <text>): lower case, markup and line breaks gone, one space
# between words.
function(plain var text)
    string(REPLACE "`" "" text "${text}")
    string(REPLACE "**" "" text "${text}")
    string(REGEX REPLACE "[ \n]+" " " text "${text}")
    string(STRIP "${text}" text)
    string(TOLOWER "${text}" text)
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# check_mentions(<doc> <text>): the options given to the program, alone in a
# code span or anywhere in the manual page, and the values of --format.
function(check_mentions doc text)
    # No "[" or "]", which would hold a list's items together.
    string(REGEX REPLACE "[][]" " " text "${text}")
    set(mentioned "")
    string(REGEX MATCHALL "(accel-props|scripts/run)( +[^ #|<>`\n]+)+" commands "${text}")
    string(REGEX MATCHALL "`--?[a-z][-a-z]*[ `]" spans "${text}")
    foreach(fragment IN LISTS commands spans)
        string(REGEX MATCHALL "(^| |`)--?[a-z][-a-z]*" words "${fragment}")
        foreach(word IN LISTS words)
            string(REGEX REPLACE "^[ `]" "" word "${word}")
            list(APPEND mentioned "${word}")
        endforeach()
    endforeach()
    if(doc MATCHES "\\.1$")
        string(REGEX MATCHALL "(^|[ (|])--?[a-z][-a-z]*" words "${text}")
        foreach(word IN LISTS words)
            string(REGEX REPLACE "^[ (|]" "" word "${word}")
            list(APPEND mentioned "${word}")
        endforeach()
    endif()
    list(REMOVE_DUPLICATES mentioned)
    foreach(word IN LISTS mentioned)
        if(NOT word IN_LIST options)
            fail("${doc}: names the option ${word}, which --help does not list")
        endif()
    endforeach()
    string(REGEX MATCHALL "--format[ =][a-z|]+" values "${text}")
    foreach(value IN LISTS values)
        string(REGEX REPLACE "^--format[ =]" "" value "${value}")
        string(REPLACE "|" ";" given "${value}")
        list(LENGTH given count)
        set(sorted_given ${given})
        list(SORT sorted_given)
        string(REPLACE ";" "," sorted_given "${sorted_given}")
        foreach(format IN LISTS given)
            if(NOT format IN_LIST formats)
                fail("${doc}: gives --format ${format}, not one of --help's choices ${formats}")
            endif()
        endforeach()
        if(count GREATER 1 AND NOT sorted_given IN_LIST format_sets)
            fail("${doc}: lists --format ${value}, the helps list ${format_sets}")
        endif()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# check_statuses(<doc> <number;text;number;text...>): the doc's list of exit
# statuses against the help's (the texts with "," for ";").
function(check_statuses doc listed)
    set(numbers "")
    while(listed)
        list(POP_FRONT listed number text)
        list(APPEND numbers ${number})
        plain(text "${text}")
        string(FIND "${text}" "${meaning_${number}}" at)
        if(NOT number IN_LIST statuses)
            fail("${doc}: lists exit status ${number}, which --help does not")
        elseif(NOT at EQUAL 0)
            fail("${doc}: exit status ${number} is \"${text}\", --help's \"${meaning_${number}} ...\"")
        endif()
    endwhile()
    foreach(number IN LISTS statuses)
        if(NOT number IN_LIST numbers)
            fail("${doc}: does not list exit status ${number}, which --help does")
        endif()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# section(<var> <text> <heading regex> <next heading regex>)
function(section var text heading next)
    if(NOT text MATCHES "${heading}(.*)")
        set(${var} "" PARENT_SCOPE)
        return()
    endif()
    string(REGEX REPLACE "${next}.*" "" body "${CMAKE_MATCH_1}")
    set(${var} "${body}" PARENT_SCOPE)
endfunction()

# check_status_section(<doc> <text> <heading> <next heading> <entry> <capture>):
# the exit statuses of the section under <heading>, one per match of the
# regex <entry>, of which <capture> takes the number and the meaning,
# against the help's; and the size limit of a profile somewhere in <text>.
function(check_status_section doc text heading next entry capture)
    section(block "${text}" "${heading}" "${next}")
    string(REPLACE ";" "," block "${block}")
    string(REGEX MATCHALL "${entry}" entries "\n${block}")
    set(listed "")
    foreach(item IN LISTS entries)
        string(REGEX MATCH "${capture}" _ "${item}")
        list(APPEND listed "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    endforeach()
    check_statuses("${doc}" "${listed}")
    if(NOT text MATCHES "${size_limit}")
        fail("${doc}: does not give the size limit of a profile, ${size_limit}")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The manual page, rendered in ASCII without overstriking.
execute_process(COMMAND "${MANDOC}" -T ascii "${PAGE}" OUTPUT_VARIABLE page RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mandoc -T ascii ${PAGE} exited with ${rc}")
endif()
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" page "${page}")
get_filename_component(page_name "${PAGE}" NAME)
check_mentions("${page_name}" "${page}")
# Each option is described in OPTIONS, the text up to the next heading (a
# line that starts in the first column).
section(described "${page}" "\nOPTIONS\n" "\n[A-Z]")
if(described STREQUAL "")
    fail("${page_name}: no section OPTIONS")
endif()
foreach(option IN LISTS options)
    if(NOT described MATCHES "(^|[^-a-z])${option}([^-a-z]|$)")
        fail("${page_name}: its OPTIONS do not describe ${option}, which --help lists")
    endif()
endforeach()
# EXIT STATUS: "       <n>      <meaning>" with its lines indented.
check_status_section("${page_name}" "${page}" "\nEXIT STATUS\n" "\n[A-Z]"
    "\n       [0-9]+ +[^\n]*(\n              [^\n]*)*" "^\n       ([0-9]+) +(.*)$")

# The guide: every long option somewhere, and the table under "## Exit status":
# "| <n> | <meaning> |".
file(READ "${GUIDE}" guide)
get_filename_component(guide_name "${GUIDE}" NAME)
check_mentions("${guide_name}" "${guide}")
foreach(option IN LISTS options)
    if(option MATCHES "^--" AND NOT guide MATCHES "(^|[^-a-z])${option}([^-a-z]|$)")
        fail("${guide_name}: does not name ${option}, which --help lists")
    endif()
endforeach()
check_status_section("${guide_name}" "${guide}" "\n## Exit status\n" "\n#"
    "\n\\| [0-9]+ \\| [^\n]*" "^\n\\| ([0-9]+) \\| (.*) \\|$")

# The README points to --help for the exit statuses instead of listing them.
file(READ "${README}" readme)
get_filename_component(readme_name "${README}" NAME)
check_mentions("${readme_name}" "${readme}")
if(readme MATCHES "[Ee]xit status(es)?:")
    fail("${readme_name}: lists exit statuses; let it point to --help, their one source")
endif()

message(STATUS "--help: options ${options}; --format ${formats}; exit statuses ${statuses}")
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
