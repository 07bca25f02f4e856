// The verify dialog of the text recognition: it shows one uncertain character or word (the
// character drawn as text rows of its glyph), lets the user correct the label, its height and
// orientation, mark it for training, and accept, ignore or cancel. Answered through the console
// (console.h), one line at a time:
//   label = TEXT    the character or word as it should read (at most the buffer length)
//   height = H      orientation = D      train = 0 | 1 (when the question allows training)
//   accept | ignore | cancel | list
#pragma once

#include <cstdint>

#include "recognition/recognition_setup_dialog.h"

namespace zun::ui {

// One black run of a display row, columns inclusive.
using VerifyRunFn = void (*)(int32_t firstColumn, int32_t lastColumn, int32_t row);
// Draws the character (or its surroundings) into a picture of width x height through the run
// function.
using VerifyDisplayFn = int32_t (*)(int32_t width, int32_t height, VerifyRunFn run);

// Question modes.
inline constexpr int32_t kVerifyWordTraining = 0;  // words: a training word list is set
inline constexpr int32_t kVerifyCharacterMayTrain = 1;
inline constexpr int32_t kVerifyWordReview = 2;
inline constexpr int32_t kVerifyCharacterReview = 3;
// Kinds of run.
inline constexpr int32_t kVerifyConversion = 0;
inline constexpr int32_t kVerifyTraining = 1;
inline constexpr int32_t kVerifyWord = 2;

// Results.
inline constexpr int32_t kVerifyCancel = 0;
inline constexpr int32_t kVerifyIgnore = -1;
inline constexpr int32_t kVerifyAccept = 1;

// The characters of the text shown as rows of '#' and '.'.
inline constexpr int32_t kVerifyPictureSize = 48;

// `text` holds room for `length` characters and a terminator. `size` and `orientation` are in
// and out; `trainFlag` is in and out; `notHandedBack` becomes 0 when `text` holds the answer.
// `owner`, `changed` and the constants are the caller's, not read.
int32_t ShowRecognitionVerifyDialog(void* owner, int32_t mode, int32_t kind, wchar_t* text,
                                    int32_t length, double* size, double* orientation,
                                    int32_t confidence, int32_t constant9, int32_t constant10,
                                    int32_t constant11, int32_t constant12, int32_t constant13,
                                    int32_t constant14, int32_t constant15, int32_t constant16,
                                    int32_t constant17, VerifyDisplayFn region,
                                    VerifyDisplayFn outline, int32_t* changed, int32_t* trainFlag,
                                    int32_t* notHandedBack, RecognitionTextFn promptText);

}  // namespace zun::ui
