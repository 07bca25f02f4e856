// Keyword tables: the words a user types on the command line (or writes in the configuration
// file) mapped to integer codes, and codes back to words. Most words are main prompts, filled in
// once the main prompt table is loaded; a few tables hold fixed words (format extensions, paper
// sizes, angles). A table ends with an entry of null text whose code answers a word the table
// does not hold.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct KeywordEntry {
    const wchar_t* text;  // not owned: a main prompt or a fixed text
    int32_t code;
};

// End codes.
inline constexpr int32_t kKeywordNotFound = -1;
inline constexpr int32_t kSelectionNotFound = 19;

// The tables whose words come from the main prompt table.
struct KeywordTables {
    std::vector<KeywordEntry> colour;
    std::vector<KeywordEntry> YesNoKeywords;  // the yes/no table of every yes/no question
    std::vector<KeywordEntry> selection;
    std::vector<KeywordEntry> configuration;
    std::vector<KeywordEntry> entityType;
    std::vector<KeywordEntry> snapMode;
    std::vector<KeywordEntry> speckle;
    std::vector<KeywordEntry> reflect;
    std::vector<KeywordEntry> cut;
    std::vector<KeywordEntry> cutPaste;
    std::vector<KeywordEntry> paste;
    std::vector<KeywordEntry> array;
    std::vector<KeywordEntry> vectorizeMode;
    // none / table, the two of 647 and 648, polyline / spline.
    std::vector<KeywordEntry> vectorize[3];
    // corners / measure; with the table word; with the third word; two of the measure word alone.
    std::vector<KeywordEntry> value[5];
    std::vector<KeywordEntry> configKey10;
    std::vector<KeywordEntry> configKey12;
};

// The module's tables. Before `LoadKeywordTables` every word reads as the unloaded-table text.
KeywordTables& Keywords();
// Fills every prompt-based word from the main prompt table.
void LoadKeywordTables();

// The fixed tables.
extern const KeywordEntry kTurnAngleTable[];
extern const KeywordEntry kConfigAngleTable[];
extern const KeywordEntry kPaperSizeTable[];
// Format number -> extension (read with GetKeywordText).
extern const KeywordEntry kFormatExtensionTable[];
// Extension -> format number.
extern const KeywordEntry kOutputFormatTable[];
// Plot format word -> format number.
extern const KeywordEntry kPlotFormatTable[];

// The code of the first entry whose text equals `text` exactly; the end code when none does.
int32_t LookupKeyword(const KeywordEntry* table, std::wstring_view text);
int32_t LookupKeyword(const std::vector<KeywordEntry>& table, std::wstring_view text);
// The same on an upper-cased copy of the text (at most 127 characters are looked at).
int32_t LookupKeywordUpper(const KeywordEntry* table, std::wstring_view text);
int32_t LookupKeywordUpper(const std::vector<KeywordEntry>& table, std::wstring_view text);
// The text of the first entry with the code; null when an entry of code -1 comes first.
const wchar_t* GetKeywordText(const KeywordEntry* table, int32_t code);
const wchar_t* GetKeywordText(const std::vector<KeywordEntry>& table, int32_t code);
