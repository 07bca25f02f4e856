// The keyword tables: codes fixed here, words from the main prompt table or fixed texts.
#include "shell/keyword_tables.h"

#include <initializer_list>
#include <string>

#include "platform/os/text.h"
#include "shell/prompt_table.h"

namespace {

// One entry as it is defined: a main prompt number and its code.
struct PromptKeyword {
    int32_t prompt;
    int32_t code;
};

// Configuration keys without a key text of their own; no upper-cased key ever equals it.
constexpr const wchar_t* kObsoleteKey = L"Obsolete";
constexpr int32_t kNoPrompt = -1;
// The longest word an upper-cased lookup looks at.
constexpr std::size_t kUpperLookupLimit = 127;

constexpr PromptKeyword kColour[] = {{243, 0}, {244, 0}, {245, 5}, {246, 5}, {247, 3}, {248, 3},
                                     {249, 4}, {250, 4}, {241, 1}, {242, 1}, {251, 6}, {252, 6},
                                     {253, 2}, {254, 2}, {255, 7}, {256, 7}};
constexpr PromptKeyword kYesNo[] = {{135, 1}, {136, 1}, {137, 0}, {138, 0}};
constexpr PromptKeyword kSelection[] = {
    {199, 0},  {200, 1},   {201, 2},   {202, 3},   {203, 4},   {204, 5},   {205, 6},  {206, 7},
    {207, 8},  {208, 9},   {495, 10},  {510, 11},  {511, 14},  {512, 12},  {513, 13}, {514, 15},
    {515, 16}, {531, 1},   {532, 13},  {533, 16},  {504, 17},  {564, 18},  {610, 22}, {611, 23},
    {615, 24}, {1051, 25}, {1063, 26}, {1149, 27}, {1185, 28}, {1186, 29}, {1187, 30}};
// Configuration key texts by code 0 to 83.
constexpr int32_t kConfigurationKeys[] = {
    209, 210, 211, 212,       213,       214,  215, 216,  217,  218,  219,       221,  222,  225,
    220, 227, 228, 223,       224,       226,  443, 444,  445,  491,  483,       484,  485,  486,
    487, 488, 489, 497,       639,       640,  641, 642,  643,  644,  645,       646,  695,  692,
    666, 680, 685, 608,       750,       798,  797, 796,  795,  794,  kNoPrompt, 802,  855,  856,
    857, 860, 865, kNoPrompt, kNoPrompt, 907,  908, 914,  917,  918,  919,       920,  921,  922,
    926, 927, 928, 1000,      1001,      1002, 969, 1021, 1025, 1052, 1161,      1162, 1176, 1218};
static_assert(sizeof(kConfigurationKeys) / sizeof(kConfigurationKeys[0]) == 84);
constexpr int32_t kEntityTypes[] = {184, 185, 186, 187, 188,  189,  190,  191,  192,  193,  194,
                                    195, 196, 197, 198, 623,  624,  688,  689,  693,  694,  744,
                                    759, 804, 847, 848, 1071, 1072, 1132, 1133, 1142, 1143, 1144};
constexpr PromptKeyword kSnapMode[] = {{556, 0}, {557, 1}, {558, 512}, {559, 32}, {505, 2048},
                                       {560, 0}, {561, 1}, {562, 512}, {563, 32}, {506, 2048}};
// The codes are the engine's speckle modes: BLACK removes black specks (1), WHITE fills white
// holes (0).
constexpr PromptKeyword kSpeckle[] = {{152, 1}, {153, 1}, {150, 0}, {151, 0}};
constexpr PromptKeyword kReflect[] = {{155, 1}, {156, 1}, {157, 2}, {158, 2}};
constexpr PromptKeyword kCut[] = {{147, 1}, {148, 1}, {145, 0}, {146, 0}};
constexpr PromptKeyword kCutPaste[] = {{637, 0}, {638, 0}, {635, 1}, {636, 1}};
constexpr PromptKeyword kPaste[] = {{181, 0}, {182, 1}, {183, 2}};
constexpr PromptKeyword kArray[] = {{586, 0}, {587, 1}};
constexpr PromptKeyword kVectorizeMode[] = {{554, 0}, {560, 1}, {555, 2}};
constexpr PromptKeyword kVectorize0[] = {{560, 0}, {398, 1}};
constexpr PromptKeyword kVectorize1[] = {{647, 0}, {648, 1}};
constexpr PromptKeyword kVectorize2[] = {{726, 0}, {744, 1}};
constexpr PromptKeyword kValue0[] = {{397, 0}, {731, 4}};
constexpr PromptKeyword kValue1[] = {{397, 0}, {398, 1}, {731, 4}};
constexpr PromptKeyword kValue2[] = {{397, 0}, {398, 1}, {399, 2}, {731, 4}};
constexpr PromptKeyword kValue3[] = {{731, 4}};
constexpr PromptKeyword kConfigKey10[] = {{233, 0}, {234, 0}, {235, 1}, {236, 1}};
constexpr PromptKeyword kConfigKey12[] = {{237, 1}, {238, 1}, {239, 2}, {240, 2}};

template <std::size_t N>
void Fill(std::vector<KeywordEntry>& table, const PromptKeyword (&entries)[N],
          int32_t endCode = kKeywordNotFound) {
    table.clear();
    for (const PromptKeyword& entry : entries)
        table.push_back({GetPrompt(entry.prompt), entry.code});
    table.push_back({nullptr, endCode});
}

void FillAll(KeywordTables& t) {
    Fill(t.colour, kColour);
    Fill(t.YesNoKeywords, kYesNo);
    Fill(t.selection, kSelection, kSelectionNotFound);
    t.selection.push_back({nullptr, kKeywordNotFound});
    t.configuration.clear();
    for (int32_t code = 0; code < 84; ++code) {
        const int32_t prompt = kConfigurationKeys[code];
        t.configuration.push_back({prompt == kNoPrompt ? kObsoleteKey : GetPrompt(prompt), code});
    }
    t.configuration.push_back({nullptr, kKeywordNotFound});
    t.entityType.clear();
    for (int32_t code = 0; code < 33; ++code)
        t.entityType.push_back({GetPrompt(kEntityTypes[code]), code});
    t.entityType.push_back({nullptr, kKeywordNotFound});
    Fill(t.snapMode, kSnapMode);
    Fill(t.speckle, kSpeckle);
    Fill(t.reflect, kReflect);
    Fill(t.cut, kCut);
    Fill(t.cutPaste, kCutPaste);
    Fill(t.paste, kPaste);
    Fill(t.array, kArray);
    Fill(t.vectorizeMode, kVectorizeMode);
    Fill(t.vectorize[0], kVectorize0);
    Fill(t.vectorize[1], kVectorize1);
    Fill(t.vectorize[2], kVectorize2);
    Fill(t.value[0], kValue0);
    Fill(t.value[1], kValue1);
    Fill(t.value[2], kValue2);
    Fill(t.value[3], kValue3);
    Fill(t.value[4], kValue3);
    Fill(t.configKey10, kConfigKey10);
    Fill(t.configKey12, kConfigKey12);
}

}  // namespace

// Each format table is a lower-case half followed by the same words upper-cased, so that either
// spelling matches and a code's text is always the lower-case one.
const KeywordEntry kFormatExtensionTable[] = {
    {L"rnl", 3},  {L"g3", 4},   {L"g4", 5},
    {L"cg4", 6},  {L"cal", 6},  {L"rlc", 7},
    {L"rtl", 8},  {L"ps", 9},   {L"tif", 10},
    {L"jdl", 11}, {L"crf", 12}, {L"pcl", 14},
    {L"ops", 15}, {L"vbf", 16}, {L"aim", 17},
    {L"nvj", 19}, {L"pcx", 20}, {L"rle", 21},
    {L"nkk", 21}, {L"tiu", 22}, {L"ti3", 23},
    {L"ti6", 27}, {L"jd4", 28}, {L"c4", 32},
    {L"b4", 33},  {L"bmp", 50}, {L"png", 51},
    {L"opt", 52}, {L"RNL", 3},  {L"G3", 4},
    {L"G4", 5},   {L"CG4", 6},  {L"CAL", 6},
    {L"RLC", 7},  {L"RTL", 8},  {L"PS", 9},
    {L"TIF", 10}, {L"JDL", 11}, {L"CRF", 12},
    {L"PCL", 14}, {L"OPS", 15}, {L"VBF", 16},
    {L"AIM", 17}, {L"NVJ", 19}, {L"PCX", 20},
    {L"RLE", 21}, {L"NKK", 21}, {L"TIU", 22},
    {L"TI3", 23}, {L"TI6", 27}, {L"JD4", 28},
    {L"C4", 32},  {L"B4", 33},  {L"BMP", 50},
    {L"PNG", 51}, {L"OPT", 52}, {nullptr, kKeywordNotFound}};

const KeywordEntry kOutputFormatTable[] = {{L"rnl", 3},
                                           {L"g3", 4},
                                           {L"g4", 5},
                                           {L"cg4", 6},
                                           {L"calsg4", 6},
                                           {L"cal", 6},
                                           {L"rlc", 7},
                                           {L"rtl", 8},
                                           {L"ps", 9},
                                           {L"tif", 10},
                                           {L"tiff", 10},
                                           {L"jdl", 11},
                                           {L"crf", 12},
                                           {L"ccrf", 12},
                                           {L"pcl", 14},
                                           {L"opt", 15},
                                           {L"opti", 15},
                                           {L"vbf", 16},
                                           {L"aims", 17},
                                           {L"hpaims", 17},
                                           {L"nvj", 19},
                                           {L"pcx", 20},
                                           {L"rle", 21},
                                           {L"nkk", 21},
                                           {L"tiu", 22},
                                           {L"tiffu", 22},
                                           {L"tiff3", 23},
                                           {L"ti3", 23},
                                           {L"tiff6", 27},
                                           {L"ti6", 27},
                                           {L"jd4", 28},
                                           {L"c4", 32},
                                           {L"b4", 33},
                                           {L"RNL", 3},
                                           {L"G3", 4},
                                           {L"G4", 5},
                                           {L"CG4", 6},
                                           {L"CALSG4", 6},
                                           {L"CAL", 6},
                                           {L"RLC", 7},
                                           {L"RTL", 8},
                                           {L"PS", 9},
                                           {L"TIF", 10},
                                           {L"TIFF", 10},
                                           {L"JDL", 11},
                                           {L"CRF", 12},
                                           {L"CCRF", 12},
                                           {L"PCL", 14},
                                           {L"OPT", 15},
                                           {L"OPTI", 15},
                                           {L"VBF", 16},
                                           {L"AIMS", 17},
                                           {L"HPAIMS", 17},
                                           {L"NVJ", 19},
                                           {L"PCX", 20},
                                           {L"RLE", 21},
                                           {L"NKK", 21},
                                           {L"TIU", 22},
                                           {L"TIFFU", 22},
                                           {L"TIFF3", 23},
                                           {L"TI3", 23},
                                           {L"TIFF6", 27},
                                           {L"TI6", 27},
                                           {L"JD4", 28},
                                           {L"C4", 32},
                                           {L"B4", 33},
                                           {nullptr, kKeywordNotFound}};

const KeywordEntry kPlotFormatTable[] = {
    {L"rnl", 3},    {L"g4", 5},         {L"cg4", 6},
    {L"cal", 6},    {L"calsg4", 6},     {L"rlc", 7},
    {L"ps", 9},     {L"postscript", 9}, {L"tif", 10},
    {L"tiff", 10},  {L"crf", 12},       {L"ccrf", 12},
    {L"rtl", 8},    {L"hpg", 29},       {L"hpgl", 29},
    {L"nvj", 19},   {L"jdl", 11},       {L"vbf", 16},
    {L"opt", 15},   {L"opti", 15},      {L"aim", 17},
    {L"aims", 17},  {L"oce", 18},       {L"pcl", 14},
    {L"pcx", 20},   {L"rle", 21},       {L"nkk", 21},
    {L"tiffu", 22}, {L"tiu", 22},       {L"tiff3", 23},
    {L"ti3", 23},   {L"tiff6", 27},     {L"ti6", 27},
    {L"tiled", 27}, {L"jd4", 28},       {L"c4", 32},
    {L"b4", 33},    {L"RNL", 3},        {L"G4", 5},
    {L"CG4", 6},    {L"CAL", 6},        {L"CALSG4", 6},
    {L"RLC", 7},    {L"PS", 9},         {L"POSTSCRIPT", 9},
    {L"TIF", 10},   {L"TIFF", 10},      {L"CRF", 12},
    {L"CCRF", 12},  {L"RTL", 8},        {L"HPG", 29},
    {L"HPGL", 29},  {L"NVJ", 19},       {L"JDL", 11},
    {L"VBF", 16},   {L"OPT", 15},       {L"OPTI", 15},
    {L"AIM", 17},   {L"AIMS", 17},      {L"OCE", 18},
    {L"PCL", 14},   {L"PCX", 20},       {L"RLE", 21},
    {L"NKK", 21},   {L"TIFFU", 22},     {L"TIU", 22},
    {L"TIFF3", 23}, {L"TI3", 23},       {L"TIFF6", 27},
    {L"TI6", 27},   {L"TILED", 27},     {L"JD4", 28},
    {L"C4", 32},    {L"B4", 33},        {nullptr, kKeywordNotFound}};

const KeywordEntry kTurnAngleTable[] = {
    {L"90", 1}, {L"180", 2}, {L"270", 3}, {nullptr, kKeywordNotFound}};
const KeywordEntry kConfigAngleTable[] = {
    {L"0", 0}, {L"90", 1}, {L"180", 2}, {L"270", 3}, {nullptr, 0}};
const KeywordEntry kPaperSizeTable[] = {{L"A", 0},  {L"B", 1},  {L"C", 2},
                                        {L"D", 3},  {L"E", 4},  {L"A4", 5},
                                        {L"A3", 6}, {L"A2", 7}, {L"A1", 8},
                                        {L"A0", 9}, {L"a", 0},  {L"b", 1},
                                        {L"c", 2},  {L"d", 3},  {L"e", 4},
                                        {L"a4", 5}, {L"a3", 6}, {L"a2", 7},
                                        {L"a1", 8}, {L"a0", 9}, {nullptr, kKeywordNotFound}};

KeywordTables& Keywords() {
    static KeywordTables tables = [] {
        KeywordTables t;
        FillAll(t);
        return t;
    }();
    return tables;
}

void LoadKeywordTables() {
    FillAll(Keywords());
}

int32_t LookupKeyword(const KeywordEntry* table, std::wstring_view text) {
    const KeywordEntry* entry = table;
    while (entry->text && text != entry->text) ++entry;
    return entry->code;
}

int32_t LookupKeyword(const std::vector<KeywordEntry>& table, std::wstring_view text) {
    return LookupKeyword(table.data(), text);
}

int32_t LookupKeywordUpper(const KeywordEntry* table, std::wstring_view text) {
    const std::wstring upper = zun::os::ToUpper(text.substr(0, kUpperLookupLimit));
    return LookupKeyword(table, upper);
}

int32_t LookupKeywordUpper(const std::vector<KeywordEntry>& table, std::wstring_view text) {
    return LookupKeywordUpper(table.data(), text);
}

const wchar_t* GetKeywordText(const KeywordEntry* table, int32_t code) {
    const KeywordEntry* entry = table;
    while (entry->code != kKeywordNotFound && entry->code != code) ++entry;
    return entry->text;
}

const wchar_t* GetKeywordText(const std::vector<KeywordEntry>& table, int32_t code) {
    return GetKeywordText(table.data(), code);
}
