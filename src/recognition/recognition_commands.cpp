// The text recognition commands: GTCONFIG sets the engine up (classifier files opened, trained,
// saved and closed as the set-up dialog left them, word lists and touching-character patterns
// loaded), GTCONVRT turns a raster selection into text entities, GTRAIN reviews the patterns of
// the classifier in training; at unload the training may be saved. The configuration reader
// hands the names, classifier files and word lists of its keys to the start-up options here.
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "image/loaded_images.h"
#include "image/raster_selection.h"
#include "platform/cad/editor_output.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "recognition/recognition_commands.h"
#include "recognition/recognition_frontend.h"
#include "shell/command_line_output.h"
#include "shell/dialog_file.h"
#include "shell/error_report.h"
#include "shell/host_version.h"
#include "shell/message_boxes.h"
#include "shell/path_utils.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "shell/text_convert.h"
#include "support/qova_prompts.h"
#include "toolkit/kestrix/edit/raster_edit.h"

using namespace zun::recognition::frontend;

namespace {

constexpr int32_t kFrontendError = 1;
constexpr int32_t kSelectOnly = 0;
constexpr int32_t kEndSelection = 1;
constexpr const wchar_t* kTouchSettingsName = L"rudodar.cfg";
constexpr const wchar_t* kTouchPatternsName = L"rudodar.srf";

// A wide name narrowed for the engine (at most 256 bytes), or nothing.
std::optional<std::string> EngineName(const std::wstring& name) {
    char buffer[kNarrowNameLimit + 1] = {};
    if (!WideToNarrow(name.c_str(), buffer, sizeof buffer)) return std::nullopt;
    return std::string(buffer);
}

// Sends one operation; a failure is shown and ends the caller.
bool Send(int32_t op, void* packet) {
    const int32_t status = RasterEdit(op, packet);
    if (status != REDIT_OK) ReportError(status);
    return status == REDIT_OK;
}

// Opens, saves, switches training and closes one classifier as its flags say.
bool ApplyFileRecord(RecognitionFileRecord& r) {
    const std::optional<std::string> name = EngineName(r.name);
    const char* engineName = name ? name->c_str() : "";
    if (r.flags & fileflag::kOpen) {
        reditICROpen open;
        open.fileName = engineName;
        const int32_t status = RasterEdit(REDIT_TEXT_ICR_OPEN, &open);
        if (status != REDIT_OK && status != REDIT_NO_FILE) {
            ReportError(status);
            return false;
        }
        r.fileID = open.fileID;
        if (open.failureReason != 0) {
            r.flags |= static_cast<uint16_t>(open.failureReason);
            return true;
        }
        r.flags &= static_cast<uint16_t>(~fileflag::kOpen);
    } else if (r.flags & fileflag::kSave) {
        reditICRSave save;
        save.fileName = engineName;
        save.fileID = r.fileID;
        if (!Send(REDIT_TEXT_ICR_SAVE, &save)) return false;
        r.flags &= static_cast<uint16_t>(~fileflag::kSave);
    }
    reditICRTrain train;
    train.fileID = r.fileID;
    train.trainOn = (r.flags & fileflag::kTrainOn) ? 1 : 0;
    if (!Send(REDIT_TEXT_ICR_TRAIN, &train)) return false;
    if (r.flags & fileflag::kClose) {
        reditICRClose close;
        close.fileID = r.fileID;
        if (!Send(REDIT_TEXT_ICR_CLOSE, &close)) return false;
        r.fileID = close.fileID;
    }
    return true;
}

// The dictionaries handed to the engine; names that cannot be narrowed are left out.
void LoadWordLists(FrontendState& state) {
    reditTextWordInit init;
    init.trainIndex = -1;
    if (state.dictionaryFileList.empty()) {
        RasterEdit(REDIT_TEXT_WORD_INIT, &init);
        return;
    }
    if (CurrentSettings().wordCheckOff != 0) return;
    std::vector<std::string> names;
    for (const std::wstring& name : state.dictionaryFileList)
        names.push_back(EngineName(name).value_or(std::string()));
    std::vector<char*> pointers;
    for (std::string& n : names) pointers.push_back(n.data());
    std::vector<int32_t> errors(names.size(), 0);
    std::string costFile;
    const std::wstring& cost = CurrentSettings().recognitionFile;
    if (!cost.empty()) {
        if (std::optional<std::string> narrow = EngineName(cost))
            costFile = *narrow;
        else
            ReportConversionError(cost.c_str());
    }
    init.dictCount = static_cast<int32_t>(names.size());
    init.dictNameList = pointers.data();
    init.errorFlagList = errors.data();
    init.trainIndex = state.trainIndex;
    init.simFileName = costFile.empty() ? nullptr : costFile.c_str();
    RasterEdit(REDIT_TEXT_WORD_INIT, &init);
}

// A touching-character file of the current folder, else the shipped one of the support folders.
std::string TouchFile(const wchar_t* name) {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error) / name;
    if (!error && std::filesystem::exists(here, error)) return here.string();
    if (auto shipped = zun::os::FindSupportFile(name, zun::cad::SupportFolders()))
        return shipped->string();
    return error ? std::string() : here.string();
}

// The touching-character patterns go to the engine once a load of the module.
void HandOverTouchFiles(FrontendState& state) {
    if (!CurrentSettings().touchFlag || state.touchSetUp) return;
    state.touchSetUp = 1;
    reditTextTouchInit unload;
    RasterEdit(REDIT_TEXT_TOUCH_INIT, &unload);
    const std::string settings = TouchFile(kTouchSettingsName);
    const std::string patterns = TouchFile(kTouchPatternsName);
    reditTextTouchInit load;
    load.cfgFileName = settings.c_str();
    load.refFileName = patterns.c_str();
    // Without its patterns the split cuts nothing and recognition reads touching characters as
    // one: the user is told, as for a classifier that cannot be read.
    if (RasterEdit(REDIT_TEXT_TOUCH_INIT, &load) != REDIT_OK)
        PrintFormatted(
            L"\nThe touching-character patterns %s cannot be read; touching characters "
            L"are not split.\n",
            patterns.empty() ? std::string("rudodar.srf") : patterns);
    else if (settings.empty() || !std::filesystem::exists(settings))
        PrintFormatted(
            L"\nThe touching-character settings %s cannot be read; the built-in weights "
            L"are used.\n",
            settings.empty() ? std::string("rudodar.cfg") : settings);
}

bool AnyTrainOn(const FrontendState& state) {
    for (const RecognitionFileRecord& r : state.recognitionFileList)
        if (r.flags & fileflag::kTrainOn) return true;
    return false;
}

// Characters as pixels: the size in inches (or millimetres) times the resolution.
int32_t CharSizePixels(double size) {
    const RastSettings& s = CurrentSettings();
    const double f = s.units == kUnitsInches ? 1.0 : kMillimetresPerInch;
    return static_cast<int32_t>(std::trunc(size * s.resolution / (s.unitsPerInchX / f)));
}

void CancelSelection() {
    ShowGraphicsScreen();
    RasterEdit(REDIT_CANCEL, nullptr);
}

}  // namespace

int32_t TextRecognitionSetup() {
    FrontendState& state = Frontend();
    state.trainDictionaryName.clear();
    AllocNarrowNameTable(state);
    GetDialogSysvarFlags();
    if (HostVersion() <= kLastHostWithoutBoxes) return 0;
    int32_t saveWords = 0;
    if (!RunRecognitionSetupDialog(state, &saveWords) || state.recognitionFileList.empty())
        return 0;

    std::vector<int16_t> orientations = OrientationArray(state.searchOrientationList);
    reditICRInit init;
    init.orientations = orientations.data();
    init.numOfOrients = static_cast<int32_t>(orientations.size());
    if (RasterEdit(REDIT_TEXT_ICR_INIT, &init) != REDIT_OK) {
        ReportError(kFrontendError);
        return 0;
    }
    for (RecognitionFileRecord& r : state.recognitionFileList)
        if (!ApplyFileRecord(r)) return 0;
    state.recognitionReady = 1;
    PruneRecognitionFiles(state.recognitionFileList);
    if (state.trainIndex >= 0 && state.trainIndex < int32_t(state.dictionaryFileList.size()))
        state.trainDictionaryName =
            state.dictionaryFileList[size_t(state.trainIndex)].substr(0, kTrainDictionaryLimit);
    if (saveWords && !state.dictionaryFileList.empty()) {
        reditTextWordSave save;
        if (!Send(REDIT_TEXT_WORD_SAVE, &save)) return 0;
    }
    LoadWordLists(state);
    HandOverTouchFiles(state);
    return 1;
}

int32_t CmdTextConvert() {
    FrontendState& state = Frontend();
    int32_t last = 1;
    while (state.recognitionFileList.empty() || state.searchOrientationList.empty() ||
           !state.recognitionReady) {
        last = TextRecognitionSetup();
        if (last != 1) break;
    }
    if (last == 0 && state.recognitionFileList.empty()) {
        ShowWarningMessage(GetPrompt(prompt::kNoRecognitionFiles));
        return 0;
    }
    if (!CheckImageReady(CurrentSettings())) return 0;
    RastSettings& s = CurrentSettings();
    if (!SelectRasterObjects(kSelectOnly, &s.selectionOption, GetPrompt(prompt::kSelectKeywords),
                             kEndSelection)) {
        CancelSelection();
        return 0;
    }
    RefreshNarrowNames(state);
    reditTextConvert convert;
    convert.char_alignment = s.charAlignment;
    convert.spacesize = s.spaceSize;
    convert.recogthresh = s.recogThreshold;
    convert.ambiguous = state.narrowNamePointers.data();
    convert.numAmbiguous = kNameCount;
    convert.callback = callbackTextString;
    convert.delraster = state.deleteRaster;
    convert.maxSpaces = s.maxSpaces;
    convert.minCharSize = CharSizePixels(s.minCharSize);
    convert.maxCharSize = CharSizePixels(s.maxCharSize);
    convert.ptrVerifyFunction = VerifyCharacterCallback;
    convert.ptrWordVerifyFunction = VerifyWordCallback;
    convert.wordflag = s.wordCheckOff == 0 ? 1 : 0;
    convert.wordlowsim = s.wordLowSim;
    convert.wordhighsim = s.wordHighSim;
    convert.touchflag = s.touchFlag;
    SetVerifyKind(0);
    PromptLine(GetPrompt(prompt::kWorkingOnPage));
    PromptLine(L"");
    const int32_t status = RasterEdit(REDIT_CONVERT_TEXT, &convert);
    if (status == REDIT_OK) return 1;
    ReportError(status);
    CancelSelection();
    return 0;
}

int32_t CmdTrain() {
    FrontendState& state = Frontend();
    if (state.recognitionFileList.empty() || state.searchOrientationList.empty() ||
        !AnyTrainOn(state)) {
        ShowWarningMessage(GetPrompt(prompt::kNoTrainingFile));
        return 0;
    }
    if (HostVersion() <= kLastHostWithoutBoxes) return 0;
    int32_t confirmed = 0, orientationCount = 0, characterCount = 0;
    int16_t* orientations = nullptr;
    wchar_t** characters = nullptr;
    if (!ShowTextTrainDialog(GetDialogFileId(), &confirmed, &orientationCount, &orientations,
                             &characterCount, &characters))
        return 0;
    std::vector<std::string> narrow;
    for (int32_t i = 0; i < characterCount; ++i) {
        const std::string bytes = zun::os::WideToCp1252(characters[i], '\0');
        if (bytes.find('\0') != std::string::npos) return 0;  // a character without a byte
        narrow.push_back(bytes);
    }
    std::vector<char*> pointers;
    for (std::string& n : narrow) pointers.push_back(n.data());
    reditTextTrain train;
    train.numOrients = orientationCount;
    train.SearchOrientations = orientations;
    train.numChars = characterCount;
    train.SearchChars = pointers.empty() ? nullptr : pointers.data();
    train.ptrVerifyFunction = VerifyCharacterCallback;
    SetVerifyKind(1);
    return Send(REDIT_TRAIN_TEXT, &train) ? 1 : 0;
}

void SaveTextRecognition(int32_t /*save*/) {
    FrontendState& state = Frontend();
    if (AskSaveTraining(state.recognitionFileList, state.trainDictionaryName)) {
        for (RecognitionFileRecord& r : state.recognitionFileList) {
            if (r.flags & fileflag::kSave) {
                const std::optional<std::string> name = EngineName(r.name);
                reditICRSave save;
                save.fileName = name ? name->c_str() : "";
                save.fileID = r.fileID;
                if (RasterEdit(REDIT_TEXT_ICR_SAVE, &save) != REDIT_OK) ReportError(kFrontendError);
            }
            r.flags = fileflag::kClose;
        }
    }
    PruneRecognitionFiles(state.recognitionFileList);
    if (!state.trainDictionaryName.empty()) {
        reditTextWordSave save;
        Send(REDIT_TEXT_WORD_SAVE, &save);
        state.trainDictionaryName.clear();
    }
}

int32_t AddRecognitionName(const wchar_t* name) {
    FrontendState& state = Frontend();
    AllocNarrowNameTable(state);
    if (name && *name) AddNameToTable(state, name);
    return 1;
}

int32_t AddRecognitionFile(const wchar_t* fileName) {
    if (!fileName || !AddStartupFile(Frontend(), fileName)) {
        ReportError(kFrontendError);
        return 0;
    }
    return 1;
}

// The configuration is read again at every drawing; a word list already listed is not added
// again.
void AddRecognitionString(const wchar_t* path) {
    if (!path || !*path) return;
    std::vector<std::wstring>& lists = Frontend().dictionaryFileList;
    for (const std::wstring& listed : lists)
        if (listed == path) return;
    lists.emplace_back(path);
}

void TextRecognitionNoop(const wchar_t* const*) {}
