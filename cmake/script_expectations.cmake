# What a host script's comment lines say to expect of its run, and the check of a run against it;
# included by the scripts that run a host script under test. The lines taken here:
#   ;status: N          the exit status (0 when not given)
#   ;out: TEXT          TEXT appears in standard output, after the previous ;out: text ("\n" in
#                       TEXT stands for a line end)
#   ;not-out: TEXT      TEXT does not appear in standard output
#   ;err: TEXT          TEXT appears in standard error
#   ;file: NAME         the run leaves the file NAME in its working folder
#   ;no-file: NAME      ... and not this one
# The expectations are the variables status, outs, not_outs, errs, files and no_files of the
# including script.

set(status 0)
set(outs "")
set(not_outs "")
set(errs "")
set(files "")
set(no_files "")

# Takes `line` into the expectations when it is one of the lines above; `taken` says whether it was.
function(zun_take_expectation line taken)
    set(${taken} TRUE PARENT_SCOPE)
    if(line MATCHES "^;status: ([0-9]+)$")
        set(status ${CMAKE_MATCH_1} PARENT_SCOPE)
        return()
    endif()
    foreach(kind out not-out err file no-file)
        if(line MATCHES "^;${kind}: (.*)$")
            string(REPLACE "-" "_" list "${kind}s")
            list(APPEND ${list} "${CMAKE_MATCH_1}")
            set(${list} "${${list}}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${taken} FALSE PARENT_SCOPE)
endfunction()

# Fails the test, with the transcript, unless the run (its exit status `result`, standard output
# `out` and error `err`, in the folder `workdir`) meets the expectations.
function(zun_check_script_run result out err workdir)
    set(report "--- stdout ---\n${out}\n--- stderr ---\n${err}")
    if(NOT "${result}" STREQUAL "${status}")
        message(FATAL_ERROR "exit status ${result}, expected ${status}\n${report}")
    endif()
    set(rest "${out}")
    foreach(text IN LISTS outs)
        string(REPLACE "\\n" "\n" text "${text}")
        string(FIND "${rest}" "${text}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "standard output lacks (in order) \"${text}\"\n${report}")
        endif()
        string(LENGTH "${text}" length)
        math(EXPR next "${at} + ${length}")
        string(SUBSTRING "${rest}" ${next} -1 rest)
    endforeach()
    foreach(text IN LISTS not_outs)
        string(FIND "${out}" "${text}" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "standard output holds \"${text}\"\n${report}")
        endif()
    endforeach()
    foreach(text IN LISTS errs)
        string(FIND "${err}" "${text}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "standard error lacks \"${text}\"\n${report}")
        endif()
    endforeach()
    foreach(name IN LISTS files)
        if(NOT EXISTS ${workdir}/${name})
            message(FATAL_ERROR "no file ${name}\n${report}")
        endif()
    endforeach()
    foreach(name IN LISTS no_files)
        if(EXISTS ${workdir}/${name})
            message(FATAL_ERROR "the file ${name} was written\n${report}")
        endif()
    endforeach()
endfunction()
