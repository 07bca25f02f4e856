# Checks that every file of the module's host-side libraries is in the module, from the map the
# linker writes beside it. Run as cmake -DAR=... -DMAP=... -DARCHIVES=a.a;b.a -P
# module_contents.cmake; it prints each file left out and fails when there is one.
#
# The linker takes a file from a library only when something refers to it, and leaves out the
# rest without a word: a file that acts from a static object alone (a lender, a registration)
# would be missing from the module, and only its effect would be seen to go.

cmake_minimum_required(VERSION 3.25)

if(NOT AR OR NOT MAP OR NOT ARCHIVES)
    message(FATAL_ERROR "AR, MAP and ARCHIVES must be set")
endif()
file(READ ${MAP} map)
set(missing 0)
foreach(archive ${ARCHIVES})
    execute_process(COMMAND ${AR} t ${archive} OUTPUT_VARIABLE members RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot list ${archive}")
    endif()
    get_filename_component(name ${archive} NAME)
    string(REPLACE "\n" ";" members "${members}")
    foreach(member ${members})
        if(member STREQUAL "")
            continue()
        endif()
        string(FIND "${map}" "${name}(${member})" at)
        if(at EQUAL -1)
            message("${name}: ${member} is not in the module")
            math(EXPR missing "${missing} + 1")
        endif()
    endforeach()
endforeach()
if(missing GREATER 0)
    message(FATAL_ERROR "${missing} files of the host side are not in the module")
endif()
