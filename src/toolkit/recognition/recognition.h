// The text recognition engine: what the edit engine's recognition operations call.
//
// The engine cuts a picked raster into characters (8-connected groups of black pixels), may split
// characters that touch, recognises each against the trained patterns of the open classifiers,
// joins the characters into strings for every search orientation, may check the words against
// word dictionaries with the user, and hands the strings to the caller. Coordinates are pixels of
// the picture, x to the right and y downwards; orientations are whole degrees, counter-clockwise
// on the screen. Callbacks answer 0 to cancel, a negative value to ignore, a positive one to
// accept.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"
#include "toolkit/kestrix/rast/packet_geometry.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::recognition {

using ::gPoint;
using kestrix::rastRunSinkFn;
using kestrix::TPicture;

// Draws into a dialog's picture of width x height through the run function.
using DisplayFn = int32_t (*)(int32_t width, int32_t height, rastRunSinkFn run);
// The strings found at one orientation (count 0 and null arrays when there are none); the
// callee may change heights and positions but must not keep the arrays.
using StringCallbackFn = int32_t (*)(int32_t count, char** strings, double* heights,
                                     gPoint* positions, int32_t orientation, int32_t firstCall);
// A character question: the label (8 characters) may be edited, with the size (height in pixels)
// and orientation; setting the train flag to 1 trains the character.
using CharVerifyFn = int32_t (*)(int32_t mode, char* label, int32_t labelLength, double* size,
                                 double* orientation, int32_t confidence, DisplayFn region,
                                 DisplayFn outline, int32_t* trainFlag);
// A word question: the answer (80 characters) replaces the word.
using WordVerifyFn = int32_t (*)(const char* recognised, const char* dictionary,
                                 const char* proposed, char* answer, int32_t answerLength,
                                 double* orientation, int32_t similarity, DisplayFn region,
                                 DisplayFn outline, int32_t* trainFlag);

// Character question modes.
inline constexpr int32_t kVerifyMayTrain = 1;
inline constexpr int32_t kVerifyReview = 3;
inline constexpr int32_t kWordAnswerLength = 80;

struct ConvertRequest {
    int32_t charAlignment = 0;  // per cent of each height two characters of a line must overlap
    double spaceSize = 1;       // one space in units of the character size
    int32_t recognitionThreshold = 100;  // confidence at or below which the user is asked
    char** ambiguous = nullptr;          // labels always asked about
    int32_t numAmbiguous = 0;
    StringCallbackFn callback = nullptr;
    int32_t maxSpaces = 1;
    int32_t minCharSize = 0;  // pixels, the larger of width and height
    int32_t maxCharSize = 0;
    CharVerifyFn verify = nullptr;
    int32_t wordFlag = 0;  // check words, ask no character questions
    int32_t wordLowSimilarity = 0;
    int32_t wordHighSimilarity = 100;
    WordVerifyFn wordVerify = nullptr;
    int32_t touchFlag = 0;
};

// The pictures the verify display shows around a character (current first, then selection).
void SetVerifyPictures(TPicture* current, TPicture* selection);

// 1 done; 0 failed or cancelled (the caller then puts the raster back).
int32_t ConvertText(TPicture* picture, const ConvertRequest& request);

// Walks the patterns of the classifier in training (filters may be empty).
void reditOpTrainText(int32_t numOrients, const int16_t* orientations, int32_t numChars,
                      char* const* chars, CharVerifyFn verify);

// Word lists: 0, 19 a file failed (its flag set), 2 out of memory.
int32_t reditOpTextWordInit(int32_t count, char* const* names, int32_t* errorFlags,
                            int32_t trainIndex, const char* costFileName);
// 0 written or nothing to write; 6 a failure (the file then stays as it was).
int32_t reditOpTextWordSave(int32_t* numOfWords);

// Reference patterns: 0 loaded; 1 unloaded, or the file failed or held no pattern; 2 memory.
int32_t reditOpTextTouchInit(const char* cfgFileName, const char* refFileName);

}  // namespace zun::recognition
