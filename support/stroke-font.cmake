# The stroke font "simplex.shx", generated from the Hershey Roman simplex data into the build's
# support folder, where the font search finds it.
find_file(ZUN_HERSHEY_SIMPLEX rowmans.jhf PATHS /usr/share/hershey-fonts NO_DEFAULT_PATH)
if(NOT ZUN_HERSHEY_SIMPLEX)
    message(FATAL_ERROR "The Hershey font data (rowmans.jhf) is needed for simplex.shx")
endif()
set(stroke_font ${CMAKE_BINARY_DIR}/support/simplex.shx)
add_custom_command(OUTPUT ${stroke_font}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/support
                   COMMAND make-stroke-font ${ZUN_HERSHEY_SIMPLEX} ${stroke_font}
                   DEPENDS make-stroke-font ${ZUN_HERSHEY_SIMPLEX}
                   COMMENT "Generating simplex.shx")
add_custom_target(zun_stroke_font ALL DEPENDS ${stroke_font})
