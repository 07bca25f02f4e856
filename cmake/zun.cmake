# Helpers shared by every folder's CMakeLists.txt.

# Adds every folder below ROOT that holds a CMakeLists.txt, in a fixed order.
function(zun_add_leaf_folders root)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
    list(SORT lists)
    foreach(list_file ${lists})
        get_filename_component(folder ${list_file} DIRECTORY)
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${folder})
        if(ZUN_ONLY)
            set(wanted FALSE)
            foreach(prefix ${ZUN_ONLY})
                string(FIND "${relative}/" "${prefix}/" at)
                if(at EQUAL 0)
                    set(wanted TRUE)
                endif()
            endforeach()
            if(NOT wanted)
                continue()
            endif()
        endif()
        add_subdirectory(${folder})
    endforeach()
endfunction()

# Fails the configure when a library or test of this build names one of ours that the build
# does not have (a folder that ZUN_ONLY leaves out, or a misspelt name), rather than leaving it
# to the compiler, which would not find its headers, or to the linker.
function(zun_check_dependencies)
    get_property(targets GLOBAL PROPERTY ZUN_TARGETS)
    foreach(target ${targets})
        get_target_property(used ${target} LINK_LIBRARIES)
        foreach(library ${used})
            if(library MATCHES "^zun_" AND NOT TARGET ${library})
                message(FATAL_ERROR "${target} uses ${library}, which this build does not have "
                                    "(does ZUN_ONLY leave its folder out?)")
            endif()
        endforeach()
    endforeach()
endfunction()

# The platform layer: one copy of its state in every process. The parts that a process needs from
# its start (ZUN_PLATFORM_PARTS) are built into the host, zuncad, which offers them to what it
# loads, as a CAD host offers its interface to its plug-ins; every other program (the tests, the
# tools, the benchmarks) links them as one shared library, libzun_platform.so (platform.cmake).
# The platform's other libraries (ZUN_PLATFORM_LOADED) are shared, and loaded by the first job
# that needs them: the PDF library by a PDF job.
set(ZUN_PLATFORM_PARTS zun_os zun_codecs zun_imaging zun_cad zun_ui)
set(ZUN_PLATFORM_LOADED zun_pdf)

# zun_expose_headers(TARGET SCOPE FOLDER)
# Gives TARGET the headers of FOLDER (relative to src/), and no others, under the path they are
# included by ("shell/settings.h"). A target sees a header only through the library that owns
# it, so a file that includes what its target does not link fails to compile. The folder that
# holds them is one of the target's own under the build tree, with a link to each header:
#
#   build/include/zun_shell/shell/settings.h -> src/shell/settings.h
#
# Header by header rather than the whole folder in one link, because some folders hold the
# folders of other libraries (toolkit/cr2vlib/map/ is a library of its own); links rather than
# copies, so that the header compiled, and the one an error names, is the one in src/. The links
# are made again at every configure, which the glob runs whenever a header comes or goes.
function(zun_expose_headers target scope folder)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(REMOVE_RECURSE ${root}/${folder})
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src/${folder}
         ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    foreach(header ${headers})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder}/${header} ${root}/${folder}/${header}
             SYMBOLIC)
    endforeach()
    target_include_directories(${target} ${scope} ${root})
endfunction()

# zun_library(NAME SOURCES file... [DEPENDS target...] [PRIVATE_DEPENDS target...])
# A library of the current folder, whose headers are included as "folder/file.h": a part of the
# platform (below), a shared library the host loads when it needs it, or a static library for
# the rest. DEPENDS are the libraries its headers include, or that its users must see;
# PRIVATE_DEPENDS those only its sources use.
#
# A part of the platform is three targets: NAME_code, the objects of its sources, which the host
# and the shared library are made of; NAME_headers, its headers and those of the parts they
# include; and NAME, what its users link: its headers, and the shared library for a user that
# is not in the host (platform.cmake). Its own folder's settings of include folders or libraries
# go on NAME_code.
function(zun_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    if(name IN_LIST ZUN_PLATFORM_PARTS)
        zun_platform_headers_of(depends ${ARG_DEPENDS})
        zun_platform_headers_of(private_depends ${ARG_PRIVATE_DEPENDS})
        add_library(${name}_headers INTERFACE)
        zun_expose_headers(${name}_headers INTERFACE ${folder})
        target_link_libraries(${name}_headers INTERFACE ${depends})
        add_library(${name}_code OBJECT ${ARG_SOURCES})
        target_link_libraries(${name}_code PUBLIC ${name}_headers PRIVATE ${private_depends})
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${name}_headers
                              $<$<NOT:$<BOOL:$<TARGET_PROPERTY:ZUN_IN_HOST>>>:zun_platform>)
        set_property(GLOBAL APPEND PROPERTY ZUN_TARGETS ${name}_code)
        return()
    endif()
    if(name IN_LIST ZUN_PLATFORM_LOADED)
        add_library(${name} SHARED ${ARG_SOURCES})
        zun_bind_inside(${name})
        zun_in_host(${name})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    zun_expose_headers(${name} PUBLIC ${folder})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY ZUN_TARGETS ${name})
endfunction()

# zun_platform_headers_of(VARIABLE target...)
# The targets a part of the platform compiles against: for another part, its headers (their
# objects are linked together wherever the platform is); any other target as it is.
function(zun_platform_headers_of variable)
    set(result "")
    foreach(target ${ARGN})
        if(target IN_LIST ZUN_PLATFORM_PARTS)
            list(APPEND result ${target}_headers)
        else()
            list(APPEND result ${target})
        endif()
    endforeach()
    set(${variable} ${result} PARENT_SCOPE)
endfunction()

# zun_in_host(TARGET...)
# Targets that are loaded into the host, or are the host: they take the platform from the host
# process instead of linking its shared library (platform.cmake).
function(zun_in_host)
    set_target_properties(${ARGN} PROPERTIES ZUN_IN_HOST ON)
endfunction()

# zun_bind_inside(TARGET)
# A shared library of the platform, in build/lib. Calls inside it bind when it is linked, not by
# lookup at each start; -O1 makes its symbol hash table tighter.
function(zun_bind_inside target)
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions -Wl,-O1)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
endfunction()

# zun_test(NAME SOURCES file... [DEPENDS target...])
# A GoogleTest executable; each test runs in a process of its own through CTest. It sees the
# headers of the libraries it links, and the tests' own helpers ("image/script_harness.h").
function(zun_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # The test framework's archives come before what the libraries named stand on; the C++
    # runtime follows them at once, so that what they take from it is taken there, and not from
    # a copy in one of our archives, whose file it would bring in with all that file needs.
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main
                          stdc++)
    set_property(GLOBAL APPEND PROPERTY ZUN_TARGETS ${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "ZUN_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
endfunction()

# zun_script_test(NAME SCRIPT file [ARGS arg...])
# Runs a zuncad script through the real module in the real host.
function(zun_script_test name)
    cmake_parse_arguments(ARG "" "SCRIPT" "ARGS" ${ARGN})
    add_test(NAME ${name} COMMAND $<TARGET_FILE:zuncad> ${ARG_SCRIPT} ${ARG_ARGS}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# zun_leaf(NAME [DEPENDS target...] [PRIVATE_DEPENDS target...])
# The one target of a leaf folder: a static library of every .cpp file in it.
function(zun_leaf name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    zun_library(${name} SOURCES ${sources} DEPENDS ${ARG_DEPENDS}
                PRIVATE_DEPENDS ${ARG_PRIVATE_DEPENDS})
endfunction()
