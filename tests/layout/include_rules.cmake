# Checks every #include "folder/file.h" under SOURCE_DIR/src against the layers of the tree: which
# folder may include which. Run as cmake -DSOURCE_DIR=... -P include_rules.cmake; it prints each
# include that breaks a rule and fails when there is one.
#
# A file's layer is its folder under src/ (kestrix/ and platform/ count their sub-folders). The
# table below lists, for each layer, the folders its files may include besides their own; a
# header named by its whole path may be included from any layer listed with it.

cmake_minimum_required(VERSION 3.25)

# The toolkit, lowest first: a folder uses only the folders before it, and platform/os and
# platform/codecs.
set(toolkit_order toolkit/kestrix/picture toolkit/kestrix/geometry toolkit/rio
    toolkit/kestrix/rast toolkit/recognition toolkit/cr2vlib toolkit/r2vtool toolkit/cleantool
    toolkit/kestrix/edit)
set(host_side shell image colour files rasterize vectorize recognition)
set(platform platform/os platform/codecs platform/imaging platform/cad platform/ui platform/pdf)

set(allowed_platform/os "")
set(allowed_platform/codecs platform/os)
set(allowed_platform/imaging platform/os platform/codecs)
set(allowed_platform/cad platform/os platform/codecs platform/imaging)
set(allowed_platform/ui platform/os platform/codecs)
set(allowed_platform/pdf platform/os platform/codecs)
set(below platform/os platform/codecs)
foreach(folder ${toolkit_order})
    set(allowed_${folder} ${below})
    list(APPEND below ${folder})
endforeach()
# The host side uses the platform, the prompt names the build generates, and of the toolkit only
# RasterEdit and the headers docs/architecture.md lists as its vocabulary. The shell is its floor:
# the features use the shell and each other, the shell uses none of them. The module's exports
# stand above them all and bind each feature to the shell.
set(host_vocabulary toolkit/kestrix/edit/raster_edit.h toolkit/kestrix/rast/packet_geometry.h
    toolkit/kestrix/geometry/geo.h toolkit/recognition/recognition.h toolkit/rio/rio.h
    toolkit/r2vtool/r2v_runs.h)
foreach(folder ${host_side})
    set(allowed_${folder} ${platform} support ${host_side} ${host_vocabulary})
endforeach()
set(allowed_shell ${platform} support ${host_vocabulary})
set(allowed_module ${platform} support shell ${host_side})
set(allowed_zuncad ${platform})

# The layer of a path relative to src/.
function(layer_of path out)
    string(REPLACE "/" ";" parts "${path}")
    list(LENGTH parts count)
    list(GET parts 0 first)
    set(result ${first})
    if(count GREATER 2 AND (first STREQUAL "platform" OR first STREQUAL "toolkit"))
        list(GET parts 1 second)
        set(result ${first}/${second})
        if(second STREQUAL "kestrix" AND count GREATER 3)
            list(GET parts 2 third)
            set(result ${result}/${third})
        endif()
    endif()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
list(SORT sources)
set(broken 0)
foreach(source ${sources})
    layer_of(${source} from)
    if(NOT DEFINED allowed_${from})
        message("${source}: its folder ${from} is in no layer")
        math(EXPR broken "${broken} + 1")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/src/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
        if(NOT included MATCHES "/")
            message("${source}: includes \"${included}\" without its folder")
            math(EXPR broken "${broken} + 1")
            continue()
        endif()
        layer_of(${included} to)
        if(to STREQUAL from OR to IN_LIST allowed_${from} OR included IN_LIST allowed_${from})
            continue()
        endif()
        message("${source}: ${from} may not include \"${included}\"")
        math(EXPR broken "${broken} + 1")
    endforeach()
endforeach()
if(broken GREATER 0)
    message(FATAL_ERROR "${broken} includes break the layers")
endif()
