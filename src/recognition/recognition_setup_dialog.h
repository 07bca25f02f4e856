// The set-up dialog of the text recognition: the classifier files with the one trained, the
// search orientations, the ambiguous names, the word lists and the thresholds and sizes, all in
// one record that the caller fills and takes back. Like every dialog here it is a model answered
// through the console (console.h), one line at a time:
//   KEY = VALUE        minsize, maxsize, spacesize, alignment (numbers), maxspaces, threshold,
//                      highsim, lowsim (whole numbers), touching, wordcheckoff, keepraster,
//                      savetrained, savewords (0 or 1), train, wordtrain (an index or -1),
//                      costfile (a file name or nothing)
//   sizes = H ...      the text sizes;  orientations = D ...  the search orientations (0-359)
//   names = N ...      the ambiguous names (up to 20, 8 characters each)
//   addfile NAME, removefile N, addword NAME, removeword N    the lists (N counts from 0)
//   accept | cancel | list
// Cancel leaves the record exactly as it was; accept replaces its arrays (freed and allocated
// with the functions given) and its values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zun::ui {

// The text of a control key of the dialog, or null.
using RecognitionTextFn = const wchar_t* (*)(int32_t key);
using RecognitionAllocFn = void* (*)(std::size_t count, std::size_t size);
using RecognitionFreeFn = void (*)(void* block);

inline constexpr int32_t kOrientationFlags = 360;
inline constexpr int32_t kAmbiguousNameCount = 20;
inline constexpr int32_t kAmbiguousNameLength = 8;
// Ambiguous names are handed over in blocks of this many characters (terminator included).
inline constexpr int32_t kAmbiguousNameBlock = 9;

// The record is exchanged field by field at fixed offsets (see the static_asserts in the .cpp).
struct RecognitionSetupRecord {
    double minCharSize = 0;  // in the current units
    double maxCharSize = 0;
    double spaceSize = 0;
    int32_t maxSpaces = 0;
    int32_t reserved28 = 0;
    double charAlignment = 0;
    int32_t threshold = 0;
    int32_t touching = 0;
    int32_t fileCount = 0;
    int32_t saveTrained = 0;  // out: save the classifier in training
    int32_t trainIndex = -1;  // the classifier in training, -1 none
    int32_t reserved60 = 0;
    wchar_t** fileNames = nullptr;
    int32_t highSimilarity = 0;
    int32_t lowSimilarity = 0;
    int32_t wordListCount = 0;
    int32_t reserved84 = 0;
    wchar_t** wordLists = nullptr;
    wchar_t* costFileName = nullptr;
    int32_t saveWords = 0;                         // out: save the training word list
    int32_t wordTrainIndex = -1;                   // the word list training adds to, -1 none
    uint8_t orientations[kOrientationFlags] = {};  // 1 for each search orientation
    int32_t firstOrientation = 0;
    int32_t nameCount = 0;
    wchar_t** names = nullptr;  // blocks of kAmbiguousNameBlock characters
    int32_t sizeCount = 0;
    int32_t reserved492 = 0;
    double* sizes = nullptr;
    int32_t wordCheckOff = 0;
    int32_t keepRaster = 0;
};

// Non-zero when the user accepted.
int32_t RunRecognitionSetupDialog(RecognitionSetupRecord* record, RecognitionTextFn text,
                                  RecognitionAllocFn allocate, RecognitionFreeFn release);

}  // namespace zun::ui
