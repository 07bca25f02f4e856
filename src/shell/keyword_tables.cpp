// The keyword tables: codes fixed here, words from the main prompt table or fixed texts.
#include "shell/keyword_tables.h"

#include <initializer_list>
#include <iterator>
#include <string>

#include "platform/os/text.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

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

constexpr PromptKeyword kColour[] = {{prompt::kColourBlack, 0},   {prompt::kColourBlackShort, 0},
                                     {prompt::kColourBlue, 5},    {prompt::kColourBlueShort, 5},
                                     {prompt::kColourGreen, 3},   {prompt::kColourGreenShort, 3},
                                     {prompt::kColourCyan, 4},    {prompt::kColourCyanShort, 4},
                                     {prompt::kColourRed, 1},     {prompt::kColourRedShort, 1},
                                     {prompt::kColourMagenta, 6}, {prompt::kColourMagentaShort, 6},
                                     {prompt::kColourYellow, 2},  {prompt::kColourYellowShort, 2},
                                     {prompt::kColourWhite, 7},   {prompt::kColourWhiteShort, 7}};
constexpr PromptKeyword kYesNo[] = {
    {prompt::kWordY, 1}, {prompt::kWordYes, 1}, {prompt::kWordN, 0}, {prompt::kWordNo, 0}};
constexpr PromptKeyword kSelection[] = {
    {prompt::kSelectWindow, 0},   {prompt::kSelectWpolygon, 1},  {prompt::kSelectLine, 2},
    {prompt::kSelectArc, 3},      {prompt::kSelectCircle, 4},    {prompt::kSelectPrevious, 5},
    {prompt::kSelectUndo, 6},     {prompt::kSelectRemove, 7},    {prompt::kSelectAdd, 8},
    {prompt::kSelectAll, 9},      {prompt::kSelectView, 10},     {prompt::kSelectObject, 11},
    {prompt::kSelectFence, 14},   {prompt::kSelectCrossing, 12}, {prompt::kSelectCpolygon, 13},
    {prompt::kSelectInside, 15},  {prompt::kSelectIpolygon, 16}, {prompt::kSelectWp, 1},
    {prompt::kSelectCp, 13},      {prompt::kSelectIp, 16},       {prompt::kSelectEntities, 17},
    {prompt::kSelectPoint, 18},   {prompt::kSelectTline, 22},    {prompt::kSelectTwindow, 23},
    {prompt::kSelectPixel, 24},   {prompt::kSelect2Point, 25},   {prompt::kSelectPagetext, 26},
    {prompt::kSelectOutside, 27}, {prompt::kSelectRinside, 28},  {prompt::kSelectRcrossing, 29},
    {prompt::kSelectRwindow, 30}};
// Configuration key texts by code 0 to 83.
constexpr int32_t kConfigurationKeys[] = {prompt::kKeyOutputformat,
                                          prompt::kKeyOutputfolder,
                                          prompt::kKeyOriginmode,
                                          prompt::kKeySaveangle,
                                          prompt::kKeyImagecolor,
                                          prompt::kKeyHighlightcolor,
                                          prompt::kKeyLinewidth,
                                          prompt::kKeyInchscale,
                                          prompt::kKeyBackup,
                                          prompt::kKeyResolution,
                                          prompt::kKeyPlotmode,
                                          prompt::kKeyPlotformat,
                                          prompt::kKeyPlotscale,
                                          prompt::kKeyPapersize,
                                          prompt::kKeyPlotresolution,
                                          prompt::kKeyPlotrotation,
                                          prompt::kKeyPlottitle,
                                          prompt::kKeyTitletext,
                                          prompt::kKeyPlotdevice,
                                          prompt::kKeyPlotoffset,
                                          prompt::kKeyExtensions,
                                          prompt::kKeyExtension,
                                          prompt::kKeyMmscale,
                                          prompt::kKeyColortable,
                                          prompt::kKeyRedpen,
                                          prompt::kKeyYellowpen,
                                          prompt::kKeyGreenpen,
                                          prompt::kKeyCyanpen,
                                          prompt::kKeyBluepen,
                                          prompt::kKeyMagentapen,
                                          prompt::kKeyWhitepen,
                                          prompt::kKeyRubwidth,
                                          prompt::kKeyRecogthreshold,
                                          prompt::kKeyMincharsize,
                                          prompt::kKeyMaxcharsize,
                                          prompt::kKeySpacesize,
                                          prompt::kKeyCharalignment,
                                          prompt::kKeyRecogoptions,
                                          prompt::kKeyTextheights,
                                          prompt::kKeyMaxspaces,
                                          prompt::kKeyRecogname,
                                          prompt::kKeyRecogfile,
                                          prompt::kKeyPen,
                                          prompt::kKeyFastredraw,
                                          prompt::kKeyDisable,
                                          prompt::kKeyPalette,
                                          prompt::kKeyTiffoption,
                                          prompt::kKeyBackupextension,
                                          prompt::kKeyImageoption,
                                          prompt::kKeyProfile,
                                          prompt::kKeyUpdateinterval,
                                          prompt::kKeyThinpolylines,
                                          kNoPrompt,
                                          prompt::kKeyInsertangle,
                                          prompt::kKeyScalebyimage,
                                          prompt::kKeyKeepaspect,
                                          prompt::kKeyOldscale,
                                          prompt::kKeyMaximagearea,
                                          prompt::kKeyImagelayer,
                                          kNoPrompt,
                                          kNoPrompt,
                                          prompt::kKeyResetonchange,
                                          prompt::kKeySkipimagesave,
                                          prompt::kKeyActivateattached,
                                          prompt::kKeyWordhighsim,
                                          prompt::kKeyWordlowsim,
                                          prompt::kKeyTouchingchars,
                                          prompt::kKeyWordcheckoff,
                                          prompt::kKeyRecogsettings,
                                          prompt::kKeyRecogstrings,
                                          prompt::kKeyTextfont,
                                          prompt::kKeyConfirmdelete,
                                          prompt::kKeyVerbose,
                                          prompt::kKeyGapjump,
                                          prompt::kKeyHatchlayer,
                                          prompt::kKeyLinestylelayer,
                                          prompt::kKeyOldvector,
                                          prompt::kKeyVectormode,
                                          prompt::kKeyWarpmode,
                                          prompt::kKeyKeeprasterized,
                                          prompt::kKeyOldviewer,
                                          prompt::kKeyAttachviewerimages,
                                          prompt::kKeyHybrid,
                                          prompt::kKeyPdfauthor};
constexpr int32_t kConfigurationKeyCount = 84;
static_assert(std::size(kConfigurationKeys) == kConfigurationKeyCount);
constexpr int32_t kEntityTypes[] = {
    prompt::kEntityTypePolyline,  prompt::kArcEntityType,         prompt::kCircleEntityType,
    prompt::kLineEntityType,      prompt::kEntityTypeInsert,      prompt::kEntityTypeEndblk,
    prompt::kEntityTypeShape,     prompt::kTextEntityType,        prompt::kEntityTypeDimension,
    prompt::kEntityTypePoint,     prompt::kSolidEntityType,       prompt::kEntityTypeTrace,
    prompt::kEntityTypeAttdef,    prompt::kEntityTypeAttrib,      prompt::kEntityTypeSeqend,
    prompt::kEntityTypeMtext,     prompt::kEntityTypeLeader,      prompt::kEntityTypeEllipse,
    prompt::kEntityTypeMline,     prompt::kEntityTypeRay,         prompt::kEntityTypeXline,
    prompt::kWordSpline,          prompt::kEntityTypeTolerance,   prompt::kEntityTypeLwpolyline,
    prompt::kEntityTypeHatch,     prompt::kEntityTypeRegion,      prompt::kEntityTypeArcalignedtext,
    prompt::kEntityTypeRtext,     prompt::kEntityTypeMultileader, prompt::kEntityTypeUnused,
    prompt::kEntityTypeAcadTable, prompt::kEntityTypeHelix,       prompt::kEntityTypeSurface};
constexpr int32_t kEntityTypeCount = static_cast<int32_t>(std::size(kEntityTypes));
constexpr PromptKeyword kSnapMode[] = {{prompt::kSnapOff, 0},
                                       {prompt::kSnapEnd, 1},
                                       {prompt::kSnapMidArc, 512},
                                       {prompt::kSnapIntersection, 32},
                                       {prompt::kSnapExit, 2048},
                                       {prompt::kWordNone, 0},
                                       {prompt::kSnapEndShort, 1},
                                       {prompt::kSnapMidArcShort, 512},
                                       {prompt::kSnapIntersectionShort, 32},
                                       {prompt::kSnapExitShort, 2048}};
// The codes are the engine's speckle modes: BLACK removes black specks (1), WHITE fills white
// holes (0).
constexpr PromptKeyword kSpeckle[] = {{prompt::kWordBlackSpeckles, 1},
                                      {prompt::kWordBlackSpecklesShort, 1},
                                      {prompt::kWordWhite, 0},
                                      {prompt::kWordWhiteShort, 0}};
constexpr PromptKeyword kReflect[] = {{prompt::kWordHorizontal, 1},
                                      {prompt::kWordHorizontalShort, 1},
                                      {prompt::kWordVertical, 2},
                                      {prompt::kWordVerticalShort, 2}};
constexpr PromptKeyword kCut[] = {{prompt::kWordCut, 1},
                                  {prompt::kWordCutShort, 1},
                                  {prompt::kWordCopy, 0},
                                  {prompt::kWordCopyShort, 0}};
constexpr PromptKeyword kCutPaste[] = {{prompt::kWordBuffer, 0},
                                       {prompt::kWordBufferShort, 0},
                                       {prompt::kWordFile, 1},
                                       {prompt::kWordFileShort, 1}};
constexpr PromptKeyword kPaste[] = {
    {prompt::kWordPlace, 0}, {prompt::kWordRotate, 1}, {prompt::kWordScale, 2}};
constexpr PromptKeyword kArray[] = {{prompt::kWordRectangular, 0}, {prompt::kWordPolar, 1}};
constexpr PromptKeyword kVectorizeMode[] = {
    {prompt::kWordCad, 0}, {prompt::kWordNone, 1}, {prompt::kWordMap, 2}};
constexpr PromptKeyword kVectorize0[] = {{prompt::kWordNone, 0}, {prompt::kWordTable, 1}};
constexpr PromptKeyword kVectorize1[] = {{prompt::kWordLines, 0}, {prompt::kWordArcs, 1}};
constexpr PromptKeyword kVectorize2[] = {{prompt::kPolylineEntityType, 0},
                                         {prompt::kWordSpline, 1}};
constexpr PromptKeyword kValue0[] = {{prompt::kWordCorners, 0}, {prompt::kWordMeasure, 4}};
constexpr PromptKeyword kValue1[] = {
    {prompt::kWordCorners, 0}, {prompt::kWordTable, 1}, {prompt::kWordMeasure, 4}};
constexpr PromptKeyword kValue2[] = {{prompt::kWordCorners, 0},
                                     {prompt::kWordTable, 1},
                                     {prompt::kWordAuto, 2},
                                     {prompt::kWordMeasure, 4}};
constexpr PromptKeyword kValue3[] = {{prompt::kWordMeasure, 4}};
constexpr PromptKeyword kConfigKey10[] = {{prompt::kWordNormal, 0},
                                          {prompt::kWordNormalShort, 0},
                                          {prompt::kWordMirrored, 1},
                                          {prompt::kWordMirroredShort, 1}};
constexpr PromptKeyword kConfigKey12[] = {{prompt::kWordFit, 1},
                                          {prompt::kWordFitShort, 1},
                                          {prompt::kWordActual, 2},
                                          {prompt::kWordActualShort, 2}};

// Fills a table from its prompts and ends it; `ends` counts the end rows, this one and any the
// caller adds after it, so that the table is made once at its size.
template <std::size_t N>
void Fill(std::vector<KeywordEntry>& table, const PromptKeyword (&entries)[N],
          int32_t endCode = kKeywordNotFound, std::size_t ends = 1) {
    table.clear();
    table.reserve(N + ends);
    for (const PromptKeyword& entry : entries)
        table.push_back({GetPrompt(entry.prompt), entry.code});
    table.push_back({nullptr, endCode});
}

void FillAll(KeywordTables& t) {
    Fill(t.colour, kColour);
    Fill(t.YesNoKeywords, kYesNo);
    Fill(t.selection, kSelection, kSelectionNotFound, 2);
    t.selection.push_back({nullptr, kKeywordNotFound});
    t.configuration.clear();
    t.configuration.reserve(kConfigurationKeyCount + 1);
    for (int32_t code = 0; code < kConfigurationKeyCount; ++code) {
        const int32_t prompt = kConfigurationKeys[code];
        t.configuration.push_back({prompt == kNoPrompt ? kObsoleteKey : GetPrompt(prompt), code});
    }
    t.configuration.push_back({nullptr, kKeywordNotFound});
    t.entityType.clear();
    t.entityType.reserve(kEntityTypeCount + 1);
    for (int32_t code = 0; code < kEntityTypeCount; ++code)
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

namespace {

// The tables, and whether they hold words yet: a use before the prompts are loaded fills them
// with what the prompt tables give then, and loading fills them again, once.
struct KeywordState {
    KeywordTables tables;
    bool filled = false;
};

KeywordState& State() {
    static KeywordState state;
    return state;
}

}  // namespace

KeywordTables& Keywords() {
    KeywordState& state = State();
    if (!state.filled) {
        FillAll(state.tables);
        state.filled = true;
    }
    return state.tables;
}

void LoadKeywordTables() {
    KeywordState& state = State();
    FillAll(state.tables);
    state.filled = true;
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
