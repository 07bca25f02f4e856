# The shipped word list "zunrx.words", written into the build's support folder from words.txt:
# each word in small letters and in capitals, the shapes of numbers as they stand, and then a run
# of digits of every length a word may have, so that every recognised word meets a candidate
# within reach and the word check never finds nothing to weigh it against.
set(word_source ${CMAKE_CURRENT_SOURCE_DIR}/words.txt)
set(word_list ${CMAKE_BINARY_DIR}/support/zunrx.words)
add_custom_command(OUTPUT ${word_list}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/support
                   COMMAND ${CMAKE_COMMAND} -DSOURCE=${word_source} -DTARGET=${word_list} -P
                           ${CMAKE_CURRENT_SOURCE_DIR}/write-word-list.cmake
                   DEPENDS ${word_source} ${CMAKE_CURRENT_SOURCE_DIR}/write-word-list.cmake
                   COMMENT "Writing zunrx.words")
add_custom_target(zun_word_list ALL DEPENDS ${word_list})
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/zunrx.costs ${CMAKE_BINARY_DIR}/support/zunrx.costs
               COPYONLY)
