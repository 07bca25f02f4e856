# The two products: the module zunrx.so, which holds the plug-in's host side and the toolkit, and
# the host zuncad, which loads it. Both stand on the platform layer's shared libraries in lib/.

set(ZUN_HOST_SIDE zun_shell zun_image zun_colour zun_files zun_rasterize zun_vectorize
    zun_recognition_frontend zun_module)

set(module_parts "")
foreach(part ${ZUN_HOST_SIDE})
    if(TARGET ${part})
        list(APPEND module_parts ${part})
    endif()
endforeach()
if(module_parts)
    file(WRITE ${CMAKE_BINARY_DIR}/generated/module_anchor.cpp
         "// The module is made of its host-side libraries, linked whole.\n")
    add_library(zunrx MODULE ${CMAKE_BINARY_DIR}/generated/module_anchor.cpp)
    set_target_properties(zunrx PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    # Calls inside the module bind to the module when it is made, not by lookup when it is loaded.
    target_link_options(zunrx PRIVATE -Wl,-Bsymbolic-functions)
    # Each host-side library goes in whole, once, so that every command body and every export is
    # in the module; named again after that, they bring in what they stand on.
    set(whole_archives "")
    foreach(part ${module_parts})
        list(APPEND whole_archives $<TARGET_FILE:${part}>)
    endforeach()
    target_link_libraries(zunrx PRIVATE -Wl,--whole-archive ${whole_archives}
                          -Wl,--no-whole-archive ${module_parts})
endif()

if(TARGET zuncad)
    set_target_properties(zuncad PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    foreach(part ${ZUN_PLATFORM_LIBRARIES})
        if(TARGET ${part})
            target_link_libraries(zuncad PRIVATE ${part})
        endif()
    endforeach()
    target_link_libraries(zuncad PRIVATE ${CMAKE_DL_LIBS})
    if(TARGET zunrx)
        add_dependencies(zuncad zunrx)
    endif()
endif()

# zun_link_host_side(TARGET): the host-side libraries call each other (a command body calls the
# shell, the shell calls the features), so a program made of several of them, a test say, links
# them all in one group, as the module does.
function(zun_link_host_side target)
    set(archives "")
    foreach(part ${module_parts})
        list(APPEND archives $<TARGET_FILE:${part}>)
    endforeach()
    target_link_libraries(${target} PRIVATE -Wl,--start-group ${archives} -Wl,--end-group
                          ${module_parts})
endfunction()
