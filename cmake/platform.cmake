# Where the platform's parts (ZUN_PLATFORM_PARTS: zun_os, zun_codecs, zun_imaging, zun_cad,
# zun_ui) are linked. Each part builds from its own folder, against only the headers it may use,
# and its users link it by its own name; what that link brings depends on the user:
# - the host, zuncad, is made of the parts' objects and exports their names (products.cmake);
# - what the host loads (the module, the PDF library, the tests' modules and preloaded shims)
#   is marked ZUN_IN_HOST with zun_in_host(): it compiles against the headers only, and its calls
#   into the platform bind to the host's when it is loaded;
# - every other program links libzun_platform.so, made of the same objects.
# So a process never holds two copies of the platform, and the host's start loads no library of
# ours: its calls into the platform are bound when it is linked.

set(platform_code "")
foreach(part ${ZUN_PLATFORM_PARTS})
    if(TARGET ${part}_code)
        list(APPEND platform_code ${part}_code)
    endif()
endforeach()
if(platform_code)
    add_library(zun_platform SHARED)
    target_link_libraries(zun_platform PRIVATE ${platform_code})
    zun_bind_inside(zun_platform)
endif()
