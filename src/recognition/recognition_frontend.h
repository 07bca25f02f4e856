// The host side of the text recognition: the state its commands keep between commands, the
// list routines of the set-up, the training dialogs and the verify callbacks that the engine
// calls during a conversion or a training pass. The commands themselves (GTCONFIG, GTCONVRT,
// GTRAIN), the save at unload and the start-up options are in recognition_commands.h.
//
// Orientations are whole degrees, counter-clockwise; character heights reach the callbacks in
// pixels and the dialogs in drawing units. Narrow texts are those of the engine's labels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/recognition/recognition.h"

namespace zun::recognition::frontend {

// Flags of a classifier file record.
namespace fileflag {
inline constexpr uint16_t kOpen = 1;
inline constexpr uint16_t kClose = 2;
inline constexpr uint16_t kTrainOn = 4;
inline constexpr uint16_t kSave = 8;
// Why an open failed (the engine's reasons): not opened, a short record, not a classifier.
inline constexpr uint16_t kCannotOpen = 16;
inline constexpr uint16_t kShortRecord = 32;
inline constexpr uint16_t kNotAClassifier = 64;
inline constexpr uint16_t kFailed = kCannotOpen | kShortRecord | kNotAClassifier;
}  // namespace fileflag

inline constexpr size_t kFileNameLimit = 255;
inline constexpr size_t kNarrowNameLimit = 256;
inline constexpr int32_t kNameCount = 20;
inline constexpr size_t kNameLength = 8;
inline constexpr size_t kNarrowNameRoom = 10;
inline constexpr size_t kTrainDictionaryLimit = 512;
inline constexpr int32_t kTrainCharCount = 15;
inline constexpr int32_t kTrainOrientCount = 10;

struct RecognitionFileRecord {
    std::wstring name;  // at most kFileNameLimit characters
    uint16_t flags = 0;
    int32_t fileID = -1;  // the engine's, -1 when closed
};

// A dialog's remembered place; -1 lets the host choose.
struct DialogPlace {
    int x = -1;
    int y = -1;
};

struct TrainingLists {
    std::vector<std::wstring> trainCharList;    // at most kTrainCharCount, 8 characters each
    std::vector<std::wstring> trainOrientList;  // at most kTrainOrientCount, as typed ("%3.2f")
    int32_t characterFilter = 0;                // review only the listed characters
    int32_t orientationFilter = 0;              // review only the listed orientations
    DialogPlace trainPlace, charsPlace, orientPlace;
    // What a confirmed dialog hands out (pointers into these).
    std::vector<int16_t> parsedOrientations;
    std::vector<wchar_t*> characterPointers;
};

struct FrontendState {
    std::vector<RecognitionFileRecord> recognitionFileList;
    std::vector<RecognitionFileRecord> startupFileList;  // named by the configuration
    bool firstSetup = true;                              // the first set-up takes the start-up list
    std::vector<int16_t> searchOrientationList;          // unique, in insertion order
    bool nameTablesReady = false;
    std::array<std::wstring, kNameCount> ambiguousNameTable;  // names always asked about
    std::array<std::array<char, kNarrowNameRoom>, kNameCount> narrowNames{};
    std::array<char*, kNameCount> narrowNamePointers{};
    std::vector<std::wstring> dictionaryFileList;  // word lists
    int32_t trainIndex = -1;                       // the word list training adds to
    std::wstring trainDictionaryName;              // not empty while a word list may need saving
    int32_t deleteRaster = 0;                      // a conversion erases the recognised raster
    int32_t recognitionReady = 0;                  // a set-up was completed
    int32_t touchSetUp = 0;                        // the touching-character files were handed over
    int32_t verifyKind = 0;                        // 0 converting, 1 training
    TrainingLists training;
};

FrontendState& Frontend();

// ---- Lists of the set-up ----

// Makes the narrow copy of the name table ready (once); the wide table lives in the state.
void AllocNarrowNameTable(FrontendState& state);
void AddNameToTable(FrontendState& state, const std::wstring& name);
// 0 when the file cannot be read; 1 added or listed already.
int32_t AddStartupFile(FrontendState& state, const std::wstring& path);
// Appends a record of the name (cut to kFileNameLimit) with the flags and no engine id yet.
RecognitionFileRecord& AppendFileRecord(std::vector<RecognitionFileRecord>& list,
                                        const std::wstring& name, uint16_t flags);
RecognitionFileRecord* FindFileRecord(std::vector<RecognitionFileRecord>& list,
                                      const std::wstring& name);
void AddOrientationUnique(std::vector<int16_t>& list, int16_t orientation);
// One entry per orientation, or the single 0 for none.
std::vector<int16_t> OrientationArray(const std::vector<int16_t>& list);
// Creates an empty file of the name when there is none; false when that fails.
bool EnsureFileExists(const std::wstring& name);
// Reports the files that failed to open and drops them and the closed ones.
void PruneRecognitionFiles(std::vector<RecognitionFileRecord>& list);
// Asks about saving each classifier in training; 1 when one was chosen (its save flag set).
int32_t AskSaveTraining(std::vector<RecognitionFileRecord>& list, std::wstring& dictionaryName);
// The ambiguous names narrowed into their table (8 bytes each) for a conversion.
void RefreshNarrowNames(FrontendState& state);

// ---- Set-up dialog ----

// Fills the dialog's record from the settings and the state, runs it and takes the edits back.
// Non-zero when the user confirmed; `saveWords` is the dialog's save-words answer.
int32_t RunRecognitionSetupDialog(FrontendState& state, int32_t* saveWords);
// The dialog prompt text of a control key of the recognition dialogs, or null.
const wchar_t* RecognitionPromptText(int32_t key);

// ---- Training dialogs ----

// Orientation texts as degrees 0 to 359 (stopping at an empty entry).
std::vector<int16_t> ParseTrainOrientations(const std::vector<std::wstring>& entries);

// ---- Verify callbacks ----

void SetVerifyKind(int32_t flag);
int32_t VerifyCharacterCallback(int32_t mode, char* label, int32_t labelLength, double* height,
                                double* orientation, int32_t confidence, DisplayFn region,
                                DisplayFn outline, int32_t* trainFlag);
int32_t VerifyWordCallback(const char* recognised, const char* dictionary, const char* proposed,
                           char* answer, int32_t answerLength, double* orientation,
                           int32_t similarity, DisplayFn region, DisplayFn outline,
                           int32_t* trainFlag);
// The string callback of a conversion: each string becomes a text entity.
int32_t callbackTextString(int32_t count, char** strings, double* heights, gPoint* positions,
                           int32_t orientation, int32_t firstCall);

}  // namespace zun::recognition::frontend

// The training dialog, opened with the module's dialog file.
int32_t ShowTextTrainDialog(int32_t dialogFileId, int32_t* accepted, int32_t* orientationCount,
                            int16_t** orientations, int32_t* characterCount, wchar_t*** characters);
