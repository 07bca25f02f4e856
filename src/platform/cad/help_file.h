// Help files: plain text in which each topic opens with a line "### NAME what it is", NAME being
// the topic (compared ignoring case), and runs to the next line that begins with "#". Lines
// before the first topic introduce the file; a line "## Title" names the group of the topics
// that follow it. The module's command reference is such a file, so the text a user reads in the
// documentation is the text HELP and the module's own help command show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zun::cad {

// The lines of one topic, its heading first without the marks; empty when the text has no such
// topic.
std::vector<std::wstring> HelpTopicLines(std::wstring_view text, std::wstring_view topic);

// The contents page: the introduction, then each group's title with the names of its topics.
std::vector<std::wstring> HelpContentsLines(std::wstring_view text);

}  // namespace zun::cad
