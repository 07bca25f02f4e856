// A keyword list of the prompt file, asked through the host: every word and abbreviation the user
// may type comes back as a word of the matching keyword table.
#include <gtest/gtest.h>

#include "platform/cad/editor.h"
#include "shell/keyword_tables.h"
#include "shell_fixture.h"

namespace {

using KeywordList = shell_test::ShellSession;

TEST_F(KeywordList, YesNoAnswersReachTheirCodes) {
    LoadKeywordTables();
    const struct {
        const char* typed;
        int32_t code;
    } cases[] = {{"y", 1}, {"YES", 1}, {"n", 0}, {"No", 0}};
    std::string answers;
    for (const auto& c : cases) answers += std::string(c.typed) + "\n";
    Answer(answers);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ACHAR word[64] = {};
        acedInitGet(0, GetPrompt(134));
        ASSERT_EQ(acedGetKword(L"Yes or no? ", word, 64), RTNORM);
        EXPECT_EQ(LookupKeywordUpper(Keywords().YesNoKeywords, word), c.code);
    }
}

}  // namespace
