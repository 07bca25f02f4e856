// The new-image dialog of the colour dialog library: the resolution and size of a new, empty
// image, or the choice to pick its area in the drawing. Answered through the console (see
// console.h):
//   resolution = DPI     dots per inch (above 0)
//   width = N            pixels (at least 1)
//   height = N           pixels (at least 1)
//   area = pick          pick the image's area in the drawing instead of typing a size
//   accept               closes the dialog with the values (refused while a value is missing or
//                        too large: a side above the largest side, an area above the largest
//                        area when that is not 0)
//   cancel               closes it without values
#pragma once

#include <cstddef>
#include <cstdint>

// The record exchanged with the dialog; its layout is the library's interface.
struct NewImageRequest {
    uint8_t inches = 0;  // in: 1 when the user works in inches
    uint8_t gap[7] = {};
    double resolution = 0;    // out: dots per inch
    double width = 0;         // out: pixels
    double height = 0;        // out: pixels
    int32_t largestArea = 0;  // in: pixels, 0 for no limit
    int32_t largestSide = 0;  // in: pixels
    int32_t reserved = 0;     // in
    int32_t areaChoice = 0;   // out: 2 when the area is to be picked in the drawing
    int32_t errorCode = 0;    // out: a system error number when the dialog fails
};
static_assert(offsetof(NewImageRequest, resolution) == 8);
static_assert(offsetof(NewImageRequest, largestArea) == 32);
static_assert(offsetof(NewImageRequest, errorCode) == 48);

// The texts of the module's prompt tables, by number.
struct PromptCallbacks {
    const wchar_t* (*mainPrompt)(int32_t number) = nullptr;
    const wchar_t* (*dialogPrompt)(int32_t number) = nullptr;
};

inline constexpr int32_t kNewImagePickArea = 2;

// 1 when the user accepted (the outputs filled), 0 after a cancel (error code 0) or a failure
// (error code set). `owner` is not used.
int32_t ZunNewImageDialog(void* owner, NewImageRequest* request, const PromptCallbacks* prompts);
