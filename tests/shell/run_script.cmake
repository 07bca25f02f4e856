# Runs one script through zuncad and the real module, and checks it. The script's comment lines
# say what to expect (the lines of cmake/script_expectations.cmake), and also:
#   ;cfg: LINE          LINE is a line of the zunrast.cfg written beside the script's run
# The script runs in a fresh folder of its own; without ;cfg: lines it finds the module's
# commented configuration file on the support path.
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
file(STRINGS ${SCRIPT} lines)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/script_expectations.cmake)
foreach(line IN LISTS lines)
    zun_take_expectation("${line}" taken)
    if(taken)
    elseif(line MATCHES "^;cfg: (.*)$")
        file(APPEND ${WORKDIR}/zunrast.cfg "${CMAKE_MATCH_1}\n")
    endif()
endforeach()

execute_process(COMMAND ${ZUNCAD} --module ${MODULE} ${SCRIPT}
                WORKING_DIRECTORY ${WORKDIR}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)

zun_check_script_run("${result}" "${out}" "${err}" ${WORKDIR})
