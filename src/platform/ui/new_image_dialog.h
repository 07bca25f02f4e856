// The new-image dialog: the resolution and size of a new blank raster image, edited in a model
// answered through the console (console.h), one line at a time:
//   resolution = DPI    width = PIXELS    height = PIXELS    window = 0 | 1    accept | cancel
// With window 1 the size is picked in the drawing afterwards. An empty answer or "list" shows
// the settings again; any other answer is refused.
#pragma once

#include <cstdint>

namespace zun::ui {

struct NewImageSettings {
    int32_t resolution = 300;
    int32_t width = 0;
    int32_t height = 0;
    int32_t useWindow = 1;
};

// 1 accepted (the settings hold the answer), 0 cancelled (the settings unchanged).
int32_t RunNewImageDialog(NewImageSettings* settings);

}  // namespace zun::ui
