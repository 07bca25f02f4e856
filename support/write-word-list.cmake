# cmake -DSOURCE=words.txt -DTARGET=zunrx.words -P write-word-list.cmake
# Lines of SOURCE that begin with "#" are comments. A word goes out in small letters and in
# capitals; a line with a backslash (a shape such as \d.\d\d) goes out as it stands. Runs of the
# digit class follow, one of each length from 1 to the longest word the list may hold.
#
# Last come the pieces of the words that the reading order makes. The dot of an i or a j stands
# above the small letters and shares a line only with the tall ones, so it is read right after the
# last tall letter to its left and the string breaks there: "from" comes back as "f" and "rom",
# "otherwise" as "oth" and "erwise". Every run of a word between the cuts after its tall letters
# (b d f h k l t) that is two letters or more and not a word of the list goes out in small letters
# and in capitals, as the words do: a piece in capitals only, such as "ED", would otherwise be
# taken for the piece in small letters. They follow everything else, so that a whole word or a
# number wins a tie.
set(longest_word 79)
set(tall_letters "bdfhklt")
file(STRINGS ${SOURCE} lines)
set(out "")
set(words "")
foreach(line IN LISTS lines)
    string(STRIP "${line}" word)
    if(word STREQUAL "" OR word MATCHES "^#")
        continue()
    endif()
    if(word MATCHES "\\\\")
        string(APPEND out "${word}\n")
    else()
        string(TOLOWER "${word}" small)
        string(TOUPPER "${word}" capitals)
        string(APPEND out "${small}\n${capitals}\n")
        list(APPEND words "${small}")
    endif()
endforeach()
set(digits "")
foreach(length RANGE 1 ${longest_word})
    string(APPEND digits "\\d")
    string(APPEND out "${digits}\n")
endforeach()

set(pieces "")
foreach(word IN LISTS words)
    string(LENGTH "${word}" length)
    # The places a string may break: the word's ends and after each tall letter within it.
    set(bounds 0)
    math(EXPR last "${length} - 2")
    if(last GREATER_EQUAL 0)
        foreach(at RANGE 0 ${last})
            string(SUBSTRING "${word}" ${at} 1 letter)
            string(FIND "${tall_letters}" "${letter}" tall)
            if(tall GREATER_EQUAL 0)
                math(EXPR cut "${at} + 1")
                list(APPEND bounds ${cut})
            endif()
        endforeach()
    endif()
    list(APPEND bounds ${length})
    foreach(from IN LISTS bounds)
        foreach(to IN LISTS bounds)
            math(EXPR piece_length "${to} - ${from}")
            if(piece_length LESS 2 OR piece_length EQUAL length)
                continue()
            endif()
            string(SUBSTRING "${word}" ${from} ${piece_length} piece)
            list(FIND words "${piece}" known)
            list(FIND pieces "${piece}" seen)
            if(known EQUAL -1 AND seen EQUAL -1)
                list(APPEND pieces "${piece}")
                string(TOUPPER "${piece}" capitals)
                string(APPEND out "${piece}\n${capitals}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
file(WRITE ${TARGET} "${out}")
