// The two small dialogs of the colour images: the colour mode (reduce the colours, separate them
// into bitonal images, or convert the image to two colours) and the number of colours of a
// reduction. They show the module's texts through the prompt callbacks it hands over and are
// answered through the console (console.h):
//   mode dialog:   reduce | separate | two | cancel
//   count dialog:  colours = N | accept | two | cancel | list
// Both answer non-zero when the user confirmed and 0 when the dialog was cancelled.
#pragma once

#include <cstdint>

namespace zun::ui {

// The module's texts by number: command prompts and dialog prompts.
struct PromptCallbacks {
    const wchar_t* (*prompt)(int32_t number) = nullptr;
    const wchar_t* (*dialogPrompt)(int32_t number) = nullptr;
};

// The colour mode chosen.
inline constexpr int32_t kColourModeReduce = 0;
inline constexpr int32_t kColourModeSeparate = 1;
inline constexpr int32_t kColourModeTwoColours = 2;

// The number of colours of a reduction: `value` goes in as the proposal and comes back as the
// choice, which lies between `minimum` and `maximum` when `reduce` is non-zero; `reduce` 0 asks
// for the two-colour conversion instead.
struct ColorCountRequest {
    int32_t value = 0;
    int32_t count = 0;  // the image's colour count
    int32_t maximum = 0;
    int32_t minimum = 0;
    int32_t reduce = 1;
};

int32_t RunColourModeDialog(int32_t unused, int32_t* mode, const PromptCallbacks* texts);
int32_t RunColourCountDialog(int32_t unused, ColorCountRequest* request,
                             const PromptCallbacks* texts);

}  // namespace zun::ui
