# Checks that what the host loads takes the platform from the host: the module and the PDF
# library name no shared library of ours, and no object of the platform is linked into the
# module (its link map lists none). A second copy of the platform in the process would have
# state of its own (the drawings, the registry, the heaps) that the host never sees. Run as
# cmake -DREADELF=... -DMAP=... -DLOADED=zunrx.so;libzun_pdf.so -P platform_in_host.cmake.

cmake_minimum_required(VERSION 3.25)

if(NOT READELF OR NOT MAP OR NOT LOADED)
    message(FATAL_ERROR "READELF, MAP and LOADED must be set")
endif()
set(failures 0)
foreach(binary ${LOADED})
    execute_process(COMMAND ${READELF} -d ${binary} OUTPUT_VARIABLE dynamic
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot read ${binary}")
    endif()
    string(REGEX MATCHALL "NEEDED[^\n]*\\[libzun_[^]]*\\]" ours "${dynamic}")
    foreach(entry ${ours})
        message("${binary} needs a library of ours: ${entry}")
        math(EXPR failures "${failures} + 1")
    endforeach()
endforeach()
file(READ ${MAP} map)
string(REGEX MATCHALL "[^ \n]*/zun_[a-z]+_code\\.dir/[^ \n]*\\.o" platform "${map}")
list(REMOVE_DUPLICATES platform)
foreach(object ${platform})
    message("the module holds an object of the platform: ${object}")
    math(EXPR failures "${failures} + 1")
endforeach()
if(failures)
    message(FATAL_ERROR "${failures} signs of a second copy of the platform")
endif()
