# The two products: the module zunrx.so, which holds the plug-in's host side and the toolkit, and
# the host zuncad, which loads it. The host holds the platform layer and offers it to the module
# (platform.cmake); the PDF library in lib/ is loaded by the first PDF job.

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
         "// The module is made of its host-side libraries; this file only gives it a source.\n")
    add_library(zunrx MODULE ${CMAKE_BINARY_DIR}/generated/module_anchor.cpp)
    set_target_properties(zunrx PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    # The host-side libraries are linked as libraries: what the module's entry points reach is in
    # the module. Two things nothing in the module refers to are kept all the same:
    # - the entry points, which the host looks up by name (module/exports.cpp); they bind every
    #   feature, so each feature's command bodies and hooks are reached from them;
    # - rasterize/picture_glyphs.cpp, whose static object lends the host the SHX text stroker for
    #   as long as the module is loaded; the rasteriser's library goes in whole for it.
    # The link map lets a test check that every file of the host side is in the module. Calls
    # inside the module bind to the module when it is made, not by lookup when it is loaded.
    target_link_options(zunrx PRIVATE -Wl,--undefined=acrxEntryPoint
                        -Wl,--undefined=acrxGetApiVersion -Wl,--undefined=odrxGetAPIVersion
                        -Wl,--undefined=odrxCreateModuleObject
                        -Wl,-Map=${CMAKE_BINARY_DIR}/zunrx.map -Wl,-Bsymbolic-functions)
    # Only those entry points are exported (module/exports.map): the host and the platform look
    # nothing else up in the module, and a loader that has no other symbols to publish or bind
    # maps and relocates it faster. -O1 makes the symbol hash table tighter.
    set(module_exports ${CMAKE_SOURCE_DIR}/src/module/exports.map)
    target_link_options(zunrx PRIVATE -Wl,--version-script=${module_exports} -Wl,-O1)
    set_property(TARGET zunrx APPEND PROPERTY LINK_DEPENDS ${module_exports})
    set(kept_whole "")
    if(TARGET zun_rasterize)
        set(kept_whole -Wl,--whole-archive $<TARGET_FILE:zun_rasterize> -Wl,--no-whole-archive)
    endif()
    target_link_libraries(zunrx PRIVATE ${kept_whole} ${module_parts})
    zun_in_host(zunrx)
endif()

if(TARGET zuncad)
    # The platform's objects are linked into the host whole, whether the host calls them or only
    # the module does, and their names are exported for the module and the PDF library to bind to.
    set_target_properties(zuncad PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                                            ENABLE_EXPORTS ON)
    zun_in_host(zuncad)
    foreach(part ${ZUN_PLATFORM_PARTS})
        if(TARGET ${part}_code)
            target_link_libraries(zuncad PRIVATE ${part}_code)
        endif()
    endforeach()
    target_link_libraries(zuncad PRIVATE ${CMAKE_DL_LIBS})
    if(TARGET zunrx)
        add_dependencies(zuncad zunrx)
    endif()
endif()
