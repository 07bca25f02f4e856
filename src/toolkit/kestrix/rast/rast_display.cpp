// The display calls of the rast interface: a window of the picture scaled to the screen and
// handed out row by row, as runs to a run sink or as run lists and bitmaps to row sinks.
#include "toolkit/kestrix/geometry/scale.h"
#include "toolkit/kestrix/rast/rast.h"
#include "toolkit/kestrix/rast/rast_convert.h"

namespace zun::kestrix {

namespace {

// The window may reach the picture's far edges (it is half-open) but not beyond.
bool WindowFits(const TPicture* image, const gExtents& w) {
    return !(w.xmin < 0.0 || w.ymin < 0.0 || w.ymax > image->height || w.xmax > image->width);
}

}  // namespace

int32_t rastDisplayImageAsLineDraw(TPicture* image, rastRunSinkFn sink, int32_t firstColumn,
                                   int32_t firstRow, int32_t columns, int32_t rows,
                                   const gExtents* window) {
    constexpr const char* kName = "rastDisplayImageAsLineDraw";
    if (image == nullptr) return Fail(tool_error::kNullPicture, kName);
    if (window == nullptr) return Fail(tool_error::kNullArgument, kName);
    if (!WindowFits(image, *window)) return Fail(tool_error::kBadMode, kName);
    ScaleTPictureWindowRuns(image, sink, firstRow, firstColumn, rows, columns, window->ymin,
                            window->xmin, window->ymax, window->xmax);
    return 1;
}

int32_t rastDisplayImage(TPicture* image, void* context, rastDisplayInitFn init,
                         rastDisplayTermFn term, int32_t* rowBuffer, rastRowSinkFn rowSink,
                         uint32_t* bitmapBuffer, rastBitmapSinkFn bitmapSink, int32_t firstColumn,
                         int32_t firstRow, int32_t columns, int32_t rows, const gExtents* window) {
    constexpr const char* kName = "rastDisplayImage";
    if (image == nullptr) return Fail(tool_error::kNullPicture, kName);
    if (window == nullptr || (rowSink == nullptr && bitmapSink == nullptr) ||
        (rowSink != nullptr && rowBuffer == nullptr) ||
        (bitmapSink != nullptr && bitmapBuffer == nullptr))
        return Fail(tool_error::kNullArgument, kName);
    if (!WindowFits(image, *window)) return Fail(tool_error::kBadMode, kName);
    if (init != nullptr && init(context, firstRow, firstColumn, rows, columns) == 0) return 0;
    const int32_t result = ScaleTPictureWindow(
        image, context, rowBuffer, rowSink, bitmapBuffer, bitmapSink, firstRow, firstColumn, rows,
        columns, window->ymin, window->xmin, window->ymax, window->xmax);
    if (term != nullptr && term(context) == 0) return 0;
    return result;
}

int32_t rastDisplayImageAsBitmap(TPicture* image, void*, int32_t, int32_t, const gExtents* window) {
    constexpr const char* kName = "rastDisplayImageAsBitmap";
    if (image == nullptr) return Fail(tool_error::kNullPicture, kName);
    if (window == nullptr) return Fail(tool_error::kNullArgument, kName);
    FailTool(tool_error::kUnsupported, kName);
    return 1;
}

int32_t rastApplyPattern(TPicture* image, const rastGC* gc) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastApplyPattern");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastApplyPattern");
    return Fail(tool_error::kUnsupported, "rastApplyPattern");
}

int32_t rastApplyImage(TPicture* image, TPicture* other, const rastGC* gc) {
    if (image == nullptr || other == nullptr)
        return Fail(tool_error::kNullPicture, "rastApplyImage");
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastApplyImage");
    return Fail(tool_error::kUnsupported, "rastApplyImage");
}

}  // namespace zun::kestrix
