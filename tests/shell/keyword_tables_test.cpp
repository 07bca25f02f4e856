// Keyword tables, over the module's real prompt file.
#include <gtest/gtest.h>

#include <set>

#include "shell/keyword_tables.h"
#include "shell_test_support.h"

namespace {

class KeywordTablesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { shell_test::LoadModulePrompts(); }
};

TEST_F(KeywordTablesTest, LookupsAreExactAndTheEndEntryAnswersTheRest) {
    EXPECT_EQ(LookupKeyword(kOutputFormatTable, L"tif"), 10);
    EXPECT_EQ(LookupKeyword(kOutputFormatTable, L"TIFF"), 10);
    EXPECT_EQ(LookupKeyword(kOutputFormatTable, L"Tif"), kKeywordNotFound);
    EXPECT_EQ(LookupKeyword(Keywords().YesNoKeywords, L"MAYBE"), kKeywordNotFound);
    EXPECT_EQ(LookupKeyword(Keywords().selection, L"NOPE"), kSelectionNotFound);
    EXPECT_EQ(LookupKeyword(kConfigAngleTable, L"45"), 0);
    EXPECT_EQ(LookupKeywordUpper(Keywords().colour, L"magenta"), 6);
    EXPECT_EQ(LookupKeywordUpper(Keywords().colour, L"bl"), 5);
    EXPECT_EQ(LookupKeywordUpper(Keywords().YesNoKeywords, std::wstring(300, L'y')),
              kKeywordNotFound);
}

TEST_F(KeywordTablesTest, TextOfACodeIsItsFirstWord) {
    EXPECT_STREQ(GetKeywordText(kFormatExtensionTable, 6), L"cg4");
    EXPECT_STREQ(GetKeywordText(kFormatExtensionTable, 21), L"rle");
    EXPECT_STREQ(GetKeywordText(kFormatExtensionTable, 10), L"tif");
    EXPECT_STREQ(GetKeywordText(kFormatExtensionTable, 99), nullptr);
    EXPECT_EQ(GetKeywordText(Keywords().selection, kSelectionNotFound), nullptr);
    EXPECT_STREQ(GetKeywordText(Keywords().selection, 13), GetPrompt(513));
}

// Every word of the prompt-filled tables is an upper-case word of the prompt file, found again by
// its own text unless an earlier entry of the table holds the same word.
TEST_F(KeywordTablesTest, EveryWordIsUpperCaseAndReachesItsCode) {
    KeywordTables& t = Keywords();
    const std::vector<const std::vector<KeywordEntry>*> tables = {
        &t.colour,   &t.YesNoKeywords, &t.selection,    &t.entityType,   &t.snapMode,
        &t.speckle,  &t.reflect,       &t.cut,          &t.cutPaste,     &t.paste,
        &t.array,    &t.vectorizeMode, &t.vectorize[0], &t.vectorize[1], &t.vectorize[2],
        &t.value[0], &t.value[2],      &t.configKey10,  &t.configKey12,  &t.configuration};
    for (const auto* table : tables) {
        std::set<std::wstring> seen;
        for (const KeywordEntry& entry : *table) {
            if (!entry.text) break;
            const std::wstring word = entry.text;
            if (word == L"Obsolete") continue;  // configuration keys no longer read
            EXPECT_FALSE(word.empty());
            EXPECT_NE(word, kPromptOutOfRange);
            EXPECT_EQ(word, zun::os::ToUpper(word)) << "not upper case: " << word.size();
            if (seen.insert(word).second) {
                EXPECT_EQ(LookupKeywordUpper(*table, word), entry.code);
            }
        }
    }
}

TEST_F(KeywordTablesTest, ConfigurationKeysHaveNoBlanksAndOnlyThePenKeyStartsWithItsPrefix) {
    const std::wstring prefix = GetPrompt(666);
    int32_t withPrefix = 0;
    for (const KeywordEntry& entry : Keywords().configuration) {
        if (!entry.text) break;
        const std::wstring key = entry.text;
        EXPECT_EQ(key.find(L' '), std::wstring::npos);
        if (key.rfind(prefix, 0) == 0) ++withPrefix;
    }
    EXPECT_EQ(withPrefix, 1);
}

}  // namespace
