# Runs one host script and checks it. The script's comment lines say what to expect (the lines
# of cmake/script_expectations.cmake), and also how to run it:
#   ;args: A B          arguments after the script ($1, $2...)
#   ;stdin              the script is given on standard input ("zuncad -") instead
#   ;prepare: NAME TEXT writes a file before the run
#   ;module: PATH       loads PATH (relative to the working folder) instead of the test module;
#                       "old" is the test module built for another version of the interface
# The script runs in a fresh folder of its own.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(STRINGS ${SCRIPT} lines ENCODING UTF-8)
include(${CMAKE_CURRENT_LIST_DIR}/../../../../cmake/script_expectations.cmake)
set(arguments "")
set(use_stdin FALSE)
foreach(line IN LISTS lines)
    zun_take_expectation("${line}" taken)
    if(taken)
    elseif(line MATCHES "^;args: (.*)$")
        separate_arguments(arguments UNIX_COMMAND "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^;stdin$")
        set(use_stdin TRUE)
    elseif(line MATCHES "^;module: old$")
        set(MODULE ${OLD_MODULE})
    elseif(line MATCHES "^;module: (.*)$")
        set(MODULE ${WORKDIR}/${CMAKE_MATCH_1})
    elseif(line MATCHES "^;prepare: ([^ ]+) (.*)$")
        file(WRITE ${WORKDIR}/${CMAKE_MATCH_1} "${CMAKE_MATCH_2}\n")
    endif()
endforeach()

if(use_stdin)
    execute_process(COMMAND ${ZUNCAD} --module ${MODULE} - ${arguments}
                    INPUT_FILE ${SCRIPT} WORKING_DIRECTORY ${WORKDIR}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
    execute_process(COMMAND ${ZUNCAD} --module ${MODULE} ${SCRIPT} ${arguments}
                    WORKING_DIRECTORY ${WORKDIR}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()

zun_check_script_run("${result}" "${out}" "${err}" ${WORKDIR})
