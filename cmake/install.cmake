# `cmake --install` lays out a tree that runs from anywhere:
#
#   PREFIX/bin/zuncad                 a link to the host
#   PREFIX/lib/zunrx/zuncad           the host, which holds the platform layer, with the module
#                                     beside it as it expects
#   PREFIX/lib/zunrx/zunrx.so
#   PREFIX/lib/zunrx/lib/             the PDF library, which a PDF job loads
#   PREFIX/lib/zunrx/support/         prompt files, dialogs, configuration, fonts, classifier
#   PREFIX/share/zunrx/examples/      the example scripts
#   PREFIX/share/doc/zunrx/           README, and the documentation in docs/
#
# The host finds the module and the support folder beside its own (resolved) path, and the PDF
# library in lib/ beside it. The build tree has the same layout. The host holds the platform and
# every library of ours is loaded by its full path, so none of these binaries has a run path: the
# loader looks for the libraries they need in the system's folders alone, and never in the
# working folder.

set(ZUN_INSTALL_HOME lib/zunrx)

if(TARGET zuncad)
    install(TARGETS zuncad RUNTIME DESTINATION ${ZUN_INSTALL_HOME})
    install(CODE "
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
        file(CREATE_LINK ../${ZUN_INSTALL_HOME}/zuncad
             \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/zuncad\" SYMBOLIC)")
endif()
if(TARGET zunrx)
    install(TARGETS zunrx LIBRARY DESTINATION ${ZUN_INSTALL_HOME})
endif()
# The installed host holds the platform itself (platform.cmake), so of its shared libraries only
# the PDF library is installed.
if(TARGET zun_pdf)
    install(TARGETS zun_pdf LIBRARY DESTINATION ${ZUN_INSTALL_HOME}/lib)
endif()
install(DIRECTORY ${CMAKE_BINARY_DIR}/support/ DESTINATION ${ZUN_INSTALL_HOME}/support
        PATTERN CMakeFiles EXCLUDE PATTERN "*.cmake" EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION share/zunrx/examples)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/zunrx)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION share/doc/zunrx/docs)
# The other files the README links to, where its links look for them.
install(FILES ${CMAKE_SOURCE_DIR}/src/toolkit/rio/README.md
        DESTINATION share/doc/zunrx/src/toolkit/rio)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/bench/run DESTINATION share/doc/zunrx/bench)
