# The two products: the module zunrx.so, which holds the plug-in's host side and the toolkit, and
# the host zuncad, which holds the platform layer and exports it to the module it loads.

set(ZUN_HOST_SIDE zun_shell zun_image zun_colour zun_files zun_rasterize zun_vectorize
    zun_recognition_frontend)
set(ZUN_PLATFORM zun_cad zun_ui zun_imaging zun_pdf zun_codecs zun_os)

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
    target_link_libraries(zunrx PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${module_parts}>")
endif()

if(TARGET zuncad)
    set(host_parts "")
    foreach(part ${ZUN_PLATFORM})
        if(TARGET ${part})
            list(APPEND host_parts ${part})
        endif()
    endforeach()
    set_target_properties(zuncad PROPERTIES ENABLE_EXPORTS ON
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    target_link_libraries(zuncad PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${host_parts}>" ${CMAKE_DL_LIBS})
    if(TARGET zunrx)
        add_dependencies(zuncad zunrx)
    endif()
endif()
