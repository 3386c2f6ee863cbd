# Writes the man page's COMMANDS section, for help2man's --include, from the `--help` of every
# command and subcommand of the built program, so the page says what the program says.
# Takes -DTELVANOR=<the executable> -DOUT=<the file to write>.
cmake_minimum_required(VERSION 3.25)

# The words of the "Commands:" list of `--help`.
function(commands_of help result)
    string(REGEX MATCH "\nCommands:\n(([^\n]+\n)+)" list "${help}")
    set(names)
    if(list)
        string(REGEX MATCHALL "\n  [a-z]+ " found "\n${CMAKE_MATCH_1}")
        foreach(name IN LISTS found)
            string(STRIP "${name}" name)
            list(APPEND names ${name})
        endforeach()
    endif()
    set(${result} ${names} PARENT_SCOPE)
endfunction()

function(help_of words result)
    execute_process(COMMAND ${TELVANOR} ${words} --help
                    RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "telvanor ${words} --help: status ${status}\n${errors}")
    endif()
    set(${result} "${help}" PARENT_SCOPE)
endfunction()

# The help as roff: no filling, no escapes, minus signs as minus signs.
function(roff_of text result)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" text "\n${text}")
    set(${result} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

set(page "[COMMANDS]\n")
help_of("" top)
commands_of("${top}" commands)
foreach(command IN LISTS commands)
    help_of("${command}" help)
    commands_of("${help}" subcommands)
    roff_of("${help}" roff)
    string(APPEND page ".SS \"telvanor ${command}\"\n${roff}")
    foreach(subcommand IN LISTS subcommands)
        help_of("${command};${subcommand}" subhelp)
        roff_of("${subhelp}" roff)
        string(APPEND page ".SS \"telvanor ${command} ${subcommand}\"\n${roff}")
    endforeach()
endforeach()
file(WRITE ${OUT} "${page}")
