// The recognition set-up: the record of the set-up dialog filled from the settings and the
// front-end state, the dialog, and the edits taken back: sizes converted between inches and the
// drawing's units, classifier files kept, added or marked for closing, orientations rebuilt in
// ascending order.
#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <iterator>

#include "recognition/recognition_frontend.h"
#include "recognition/recognition_setup_dialog.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"

namespace zun::recognition::frontend {

namespace {

using zun::ui::RecognitionSetupRecord;

// Control keys and the dialog prompts of their texts, as runs: keys first..first+count-1 take
// prompts prompt..prompt+count-1.
struct PromptRun {
    int32_t key;
    int32_t prompt;
    int32_t count;
};
constexpr PromptRun kPromptRuns[] = {
    {102, 37, 1},   {1007, 38, 3}, {1013, 41, 4}, {1022, 45, 1},  {1067, 46, 5},
    {1, 51, 2},     {1072, 56, 2}, {3001, 58, 6}, {3008, 64, 1},  {3007, 65, 1},
    {3009, 66, 13}, {3022, 60, 2}, {3024, 79, 4}, {3028, 63, 1},  {3029, 65, 1},
    {3030, 64, 1},  {3031, 66, 1}, {3032, 84, 1}, {3033, 83, 1},  {3034, 85, 4},
    {3038, 92, 2},  {3040, 91, 1}, {3041, 89, 2}, {3043, 94, 25}, {3068, 178, 3},
};

double UnitsFactor() {
    return CurrentSettings().units == kUnitsMillimetres ? kMillimetresPerInch : 1.0;
}

void* Allocate(std::size_t count, std::size_t size) {
    return std::calloc(count, size);
}
void Release(void* block) {
    std::free(block);
}

wchar_t* CopyText(const std::wstring& text, std::size_t room = 0) {
    auto* copy = static_cast<wchar_t*>(Allocate(std::max(room, text.size() + 1), sizeof(wchar_t)));
    if (copy) std::wmemcpy(copy, text.c_str(), text.size());
    return copy;
}

template <typename Texts>
wchar_t** CopyTexts(const Texts& texts, int32_t* count, std::size_t room = 0) {
    std::vector<std::wstring> kept;
    for (const auto& t : texts)
        if (!t.empty()) kept.push_back(t);
    *count = static_cast<int32_t>(kept.size());
    if (kept.empty()) return nullptr;
    auto** array = static_cast<wchar_t**>(Allocate(kept.size(), sizeof(wchar_t*)));
    for (size_t i = 0; array && i < kept.size(); ++i) array[i] = CopyText(kept[i], room);
    return array;
}

std::vector<std::wstring> TakeTexts(wchar_t** texts, int32_t count) {
    std::vector<std::wstring> out;
    for (int32_t i = 0; texts && i < count; ++i) {
        out.emplace_back(texts[i] ? texts[i] : L"");
        Release(texts[i]);
    }
    Release(texts);
    return out;
}

void FillScalars(const RastSettings& s, RecognitionSetupRecord& r) {
    const double f = UnitsFactor();
    r.minCharSize = s.minCharSize * f;
    r.maxCharSize = s.maxCharSize * f;
    r.spaceSize = s.spaceSize;
    r.maxSpaces = s.maxSpaces;
    r.charAlignment = s.charAlignment;
    r.threshold = s.recogThreshold;
    r.touching = s.touchFlag;
    r.highSimilarity = s.wordHighSim;
    r.lowSimilarity = s.wordLowSim;
    r.wordCheckOff = s.wordCheckOff;
}

void FillSizes(const RastSettings& s, RecognitionSetupRecord& r) {
    int32_t count = 0;
    for (double h : s.cfg38Lengths) count += h > 0;
    r.sizeCount = count;
    if (count == 0) return;
    r.sizes = static_cast<double*>(Allocate(static_cast<size_t>(count), sizeof(double)));
    int32_t i = 0;
    for (double h : s.cfg38Lengths)
        if (h > 0 && r.sizes) r.sizes[i++] = h * UnitsFactor();
}

void FillClassifiers(FrontendState& state, RecognitionSetupRecord& r) {
    if (state.firstSetup && !state.startupFileList.empty()) {
        state.recognitionFileList = std::move(state.startupFileList);
        state.startupFileList.clear();
        state.firstSetup = false;
    }
    std::vector<std::wstring> names;
    r.trainIndex = -1;
    for (size_t i = 0; i < state.recognitionFileList.size(); ++i) {
        names.push_back(state.recognitionFileList[i].name);
        if (state.recognitionFileList[i].flags & fileflag::kTrainOn)
            r.trainIndex = static_cast<int32_t>(i);
    }
    r.fileNames = CopyTexts(names, &r.fileCount);
}

void FillOrientations(FrontendState& state, RecognitionSetupRecord& r) {
    if (state.searchOrientationList.empty()) state.searchOrientationList.push_back(0);
    bool first = true;
    for (int16_t d : state.searchOrientationList)
        if (d >= 0 && d < zun::ui::kOrientationFlags) r.orientations[d] = 1;
    for (int32_t d = 0; d < zun::ui::kOrientationFlags && first; ++d)
        if (r.orientations[d]) r.firstOrientation = d, first = false;
}

void TakeScalars(const RecognitionSetupRecord& r, RastSettings& s) {
    const double f = UnitsFactor();
    s.minCharSize = r.minCharSize / f;
    s.maxCharSize = r.maxCharSize / f;
    s.spaceSize = r.spaceSize;
    s.maxSpaces = r.maxSpaces;
    s.charAlignment = r.charAlignment;
    s.recogThreshold = r.threshold;
    s.touchFlag = r.touching;
    s.wordHighSim = r.highSimilarity;
    s.wordLowSim = r.lowSimilarity;
    s.wordCheckOff = r.wordCheckOff;
    for (double& h : s.cfg38Lengths) h = 0;
    for (int32_t i = 0; r.sizes && i < r.sizeCount && i < int32_t(std::size(s.cfg38Lengths)); ++i)
        s.cfg38Lengths[i] = r.sizes[i] / f;
    Release(r.sizes);
}

// Every record is closed unless the dialog still names it; new names are opened, the one chosen
// for training created empty when it does not exist.
void TakeClassifiers(FrontendState& state, RecognitionSetupRecord& r) {
    for (RecognitionFileRecord& record : state.recognitionFileList) {
        record.flags |= fileflag::kClose;
        if (r.saveTrained && (record.flags & fileflag::kTrainOn)) record.flags |= fileflag::kSave;
    }
    const std::vector<std::wstring> names = TakeTexts(r.fileNames, r.fileCount);
    for (size_t i = 0; i < names.size(); ++i) {
        const bool trains = static_cast<int32_t>(i) == r.trainIndex;
        if (RecognitionFileRecord* record = FindFileRecord(state.recognitionFileList, names[i])) {
            record->flags &= static_cast<uint16_t>(~fileflag::kClose);
            if (trains)
                record->flags |= fileflag::kTrainOn;
            else
                record->flags &= static_cast<uint16_t>(~fileflag::kTrainOn);
            continue;
        }
        const uint16_t flags = trains ? fileflag::kOpen | fileflag::kTrainOn : fileflag::kOpen;
        const RecognitionFileRecord& added =
            AppendFileRecord(state.recognitionFileList, names[i], flags);
        if (trains) EnsureFileExists(added.name);
    }
}

}  // namespace

const wchar_t* RecognitionPromptText(int32_t key) {
    for (const PromptRun& run : kPromptRuns)
        if (key >= run.key && key < run.key + run.count)
            return GetDlgPrompt(run.prompt + key - run.key);
    return nullptr;
}

int32_t RunRecognitionSetupDialog(FrontendState& state, int32_t* saveWords) {
    RastSettings& s = CurrentSettings();
    RecognitionSetupRecord r;
    FillScalars(s, r);
    FillSizes(s, r);
    r.names = CopyTexts(state.ambiguousNameTable, &r.nameCount, zun::ui::kAmbiguousNameBlock);
    FillClassifiers(state, r);
    FillOrientations(state, r);
    r.keepRaster = state.deleteRaster == 0;
    r.wordLists = CopyTexts(state.dictionaryFileList, &r.wordListCount);
    r.wordTrainIndex = state.trainIndex;
    r.costFileName = s.recognitionFile.empty() ? nullptr : CopyText(s.recognitionFile);

    const int32_t result =
        zun::ui::RunRecognitionSetupDialog(&r, RecognitionPromptText, Allocate, Release);

    TakeScalars(r, s);
    state.ambiguousNameTable = {};
    const std::vector<std::wstring> names = TakeTexts(r.names, r.nameCount);
    for (size_t i = 0; i < names.size() && i < state.ambiguousNameTable.size(); ++i)
        state.ambiguousNameTable[i] = names[i].substr(0, kNameLength);
    state.deleteRaster = r.keepRaster == 0;
    TakeClassifiers(state, r);
    state.searchOrientationList.clear();
    for (int32_t d = 0; d < zun::ui::kOrientationFlags; ++d)
        if (r.orientations[d]) state.searchOrientationList.push_back(static_cast<int16_t>(d));
    s.recognitionFile = r.costFileName ? r.costFileName : L"";
    Release(r.costFileName);
    state.dictionaryFileList = TakeTexts(r.wordLists, r.wordListCount);
    state.trainIndex = r.wordTrainIndex;
    *saveWords = r.saveWords;
    return result;
}

}  // namespace zun::recognition::frontend
