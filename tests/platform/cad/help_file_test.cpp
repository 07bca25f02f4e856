// Help files: a topic runs from its heading to the next heading, and the contents page lists the
// groups with their topics.
#include "platform/cad/help_file.h"

#include <gtest/gtest.h>

namespace {

using zun::cad::HelpContentsLines;
using zun::cad::HelpTopicLines;

constexpr std::wstring_view kHelp =
    L"# Commands\r\n"
    L"How to read this.\n"
    L"\n"
    L"## Images\n"
    L"### GOPEN opens an image\n"
    L"Asks for `the file`.\n"
    L"\n"
    L"### GOPENALL opens them all\n"
    L"Asks nothing.\n"
    L"## Pixels\n"
    L"### GDRAW draws\n"
    L"Asks for points.";

TEST(HelpFile, ATopicRunsToTheNextHeadingWhateverItsCase) {
    struct Case {
        std::wstring_view topic;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {L"GOPEN", {L"GOPEN opens an image", L"Asks for the file."}},
        {L"gopenall", {L"GOPENALL opens them all", L"Asks nothing."}},
        {L"GDRAW", {L"GDRAW draws", L"Asks for points."}},
        {L"GOPE", {}},
        {L"Images", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpTopicLines(kHelp, c.topic), c.lines) << std::wstring(c.topic);
}

TEST(HelpFile, TheContentsListTheIntroductionAndEachGroupsTopics) {
    const std::vector<std::wstring> expected = {L"Commands", L"How to read this.", L"",
                                                L"Images:",  L"  GOPEN GOPENALL",  L"Pixels:",
                                                L"  GDRAW"};
    EXPECT_EQ(HelpContentsLines(kHelp), expected);
}

}  // namespace
