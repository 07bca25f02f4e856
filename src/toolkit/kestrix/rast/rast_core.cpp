// The rast calls of allocation, graphics context, booleans, queries, undo and packing: checked
// doors onto the picture layer.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tile_undo.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast.h"
#include "toolkit/kestrix/rast/rast_convert.h"
#include "toolkit/kestrix/rast/row_runs.h"

namespace zun::kestrix {

namespace {

// Largest size a picture side may be asked for.
constexpr double kLargestSide = 2147483647.0;

struct RastPointsState {
    std::vector<int32_t> pairs;  // 2 ints a pair; the capacity is pairs.size() / 2
};

RastPointsState& PointsState() {
    static RastPointsState state;
    return state;
}

bool SideInRange(double v) {
    return v <= kLargestSide && RoundToInt(v) >= 0;
}

}  // namespace

int32_t getRastPointsBuffer(int32_t n) {
    RastPointsState& s = PointsState();
    const std::size_t wanted = 2 * (static_cast<std::size_t>(n < 0 ? 0 : n) + 1);
    if (s.pairs.size() >= wanted) return 1;
    try {
        s.pairs.clear();
        s.pairs.shrink_to_fit();
        s.pairs.resize(wanted);
    } catch (const std::bad_alloc&) {
        return Fail(tool_error::kNoMemory, "getRastPointsBuffer");
    }
    return 1;
}

int32_t* rastPointsBuffer() {
    return PointsState().pairs.data();
}

// ---- Allocation, copies and size ----

TPicture* rastAllocImage(double height, double width) {
    if (!SideInRange(height) || !SideInRange(width))
        return FailNull(tool_error::kBadSize, "rastAllocImage");
    return AllocTPicture(static_cast<uint32_t>(RoundToInt(height)),
                         static_cast<uint32_t>(RoundToInt(width)));
}

TPicture* rastAllocRegisterImage(TPicture* image) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastAllocRegisterImage");
    return AllocTPictureLike(image);
}

int32_t rastFreeImage(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastFreeImage");
    FreeTPicture(image);
    return 1;
}

int32_t rastClearImage(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastClearImage");
    ClearTPicture(image);
    return 1;
}

TPicture* rastCopyImage(TPicture* image) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastCopyImage");
    return CopyTPicture(image);
}

TPicture* rastMaybeCopyImage(int32_t copy, TPicture* image) {
    if (copy != 0) return rastCopyImage(image);
    return image;
}

TPicture* rastResizeImage(TPicture* image, double height, double width) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastResizeImage");
    if (!SideInRange(height) || !SideInRange(width))
        return FailNull(tool_error::kBadSize, "rastResizeImage");
    // The resize gives a new picture, or the old one back when it fails.
    TPicture* resized = ResizeTPicture(image, RoundToInt(height), RoundToInt(width));
    if (resized == image) return nullptr;
    return resized;
}

// ---- Graphics context ----

int32_t rastSetGCColor(rastGC* gc, int32_t color) {
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastSetGCColor");
    if (color != kWhite && color != kBlack) return Fail(tool_error::kBadMode, "rastSetGCColor");
    gc->color = color;
    return 1;
}

int32_t rastGetGCColor(const rastGC* gc) {
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastGetGCColor");
    return gc->color;
}

int32_t rastSetGCLineWidth(rastGC* gc, double width) {
    if (gc == nullptr) return Fail(tool_error::kGraphicsContext, "rastSetGCLineWidth");
    gc->lineWidth = RoundToInt(width);
    return 1;
}

// ---- Booleans ----

namespace {

using BooleanFn = std::int32_t (*)(TPicture*, TPicture*, std::int32_t);

int32_t Boolean(BooleanFn op, TPicture* a, TPicture* b, int32_t mode, const char* name) {
    if (a == nullptr || b == nullptr) return Fail(tool_error::kNullPicture, name);
    if (mode != kKeepSource && mode != kEmptySource) return Fail(tool_error::kBadMode, name);
    return op(a, b, mode) != 0 ? 1 : 0;
}

}  // namespace

int32_t rastAndImage(TPicture* a, TPicture* b, int32_t mode) {
    return Boolean(TPictureAndTPicture, a, b, mode, "rastAndImage");
}
int32_t rastAndNotImage(TPicture* a, TPicture* b, int32_t mode) {
    return Boolean(TPictureAndNotTPicture, a, b, mode, "rastAndNotImage");
}
int32_t rastOrImage(TPicture* a, TPicture* b, int32_t mode) {
    return Boolean(TPictureOrTPicture, a, b, mode, "rastOrImage");
}
int32_t rastXorImage(TPicture* a, TPicture* b, int32_t mode) {
    return Boolean(TPictureXorTPicture, a, b, mode, "rastXorImage");
}

// The inversion leaves the pixels as they were when it fails, so it is not run again; the
// padding beyond width and height stays white, so that a later enlargement adds only white.
int32_t rastNotImage(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastNotImage");
    if (NotTPicture(image) == 0) return Fail(tool_error::kFailed, "rastNotImage");
    if (!WhitenPaddingTPicture(image)) return 0;
    return 1;
}

int32_t rastImageAndImage(TPicture* c, TPicture* a, TPicture* b) {
    if (c == nullptr || a == nullptr || b == nullptr)
        return Fail(tool_error::kNullPicture, "rastImageAndImage");
    rastClearImage(c);
    return TPictureEqualsTPictureAndTPicture(c, a, b);
}

// ---- Queries ----

double rastGetImageHeight(const TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastGetImageHeight"), 0.0;
    return image->height;
}
double rastGetImageWidth(const TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastGetImageWidth"), 0.0;
    return image->width;
}
double rastGetImageRowDPI(const TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastGetImageRowDPI"), 0.0;
    return image->rowDpi;
}
double rastGetImageColumnDPI(const TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastGetImageColumnDPI"), 0.0;
    return image->columnDpi;
}

int32_t rastSetImageDPI(TPicture* image, double rowDpi, double columnDpi) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastSetImageDPI");
    image->rowDpi = static_cast<float>(rowDpi);
    image->columnDpi = static_cast<float>(columnDpi);
    return 1;
}

int32_t rastGetImageBounds(const TPicture* image, double* xmin, double* ymin, double* xmax,
                           double* ymax) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastGetImageBounds");
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TileBoundsTPicture(image, &x0, &y0, &x1, &y1);
    if (x1 > static_cast<int32_t>(image->width) - 1) x1 = static_cast<int32_t>(image->width) - 1;
    if (y1 > static_cast<int32_t>(image->height) - 1) y1 = static_cast<int32_t>(image->height) - 1;
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    *xmin = x0;
    *ymin = y0;
    *xmax = x1;
    *ymax = y1;
    return 1;
}

int32_t rastImageIsAllWhite(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastImageIsAllWhite");
    return TPictureIsAllWhite(image) != 0 ? 1 : 0;
}

// Only the pixels inside the picture count: the edge tiles' padding is white.
int32_t rastImageIsAllBlack(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastImageIsAllBlack");
    PackBlackTPicture(image);
    for (uint32_t r = 0; r < image->tileRows; ++r) {
        const uint32_t rows = std::min<uint32_t>(kTilePixels, image->height - 32 * r);
        for (uint32_t c = 0; c < image->tileColumns; ++c) {
            const TileSlot slot = SlotAt(image, c, r);
            if (SlotIsBlack(slot)) continue;
            if (SlotIsWhite(slot)) return 0;
            const uint32_t columns = std::min<uint32_t>(kTilePixels, image->width - 32 * c);
            const TileWord inside = ~TileTailMask[columns];
            const TileWord* tile = SlotTile(slot);
            for (uint32_t k = 0; k < rows; ++k)
                if ((tile[k] & inside) != inside) return 0;
        }
    }
    return 1;
}

namespace {

bool OutsidePicture(const TPicture* image, const gPoint& p) {
    return p.x < 0.0 || p.x >= image->width || p.y < 0.0 || p.y >= image->height;
}

}  // namespace

int32_t rastPixelIsWhite(const TPicture* image, const gPoint* point) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastPixelIsWhite");
    if (point == nullptr) return Fail(tool_error::kNullArgument, "rastPixelIsWhite");
    if (OutsidePicture(image, *point)) return 1;
    return PixelIsWhiteTPicture(image, TruncToInt(point->x), TruncToInt(point->y));
}

int32_t rastPixelIsBlack(const TPicture* image, const gPoint* point) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastPixelIsBlack");
    if (point == nullptr) return Fail(tool_error::kNullArgument, "rastPixelIsBlack");
    if (OutsidePicture(image, *point)) return 0;
    return PixelIsWhiteTPicture(image, TruncToInt(point->x), TruncToInt(point->y)) != 0 ? 0 : 1;
}

int32_t rastFindClosestBlackPixel(const TPicture* image, const gPoint* point, gPoint* found) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastFindClosestBlackPixel");
    if (point == nullptr || found == nullptr)
        return Fail(tool_error::kNullArgument, "rastFindClosestBlackPixel");
    int32_t x = 0, y = 0;
    if (FindClosestBlackPixelTPicture(image, TruncToInt(point->x), TruncToInt(point->y), &x, &y) ==
        0)
        return 0;
    found->x = x;
    found->y = y;
    return 1;
}

int32_t rastGetLastError() {
    return ToolLastError();
}
int32_t rastLastErrorIs(int32_t code) {
    return ToolLastError() == code ? 1 : 0;
}
void rastClearLastError() {
    ClearToolLastError();
}

namespace {

void OrderAndClamp(gExtents* window, double xLimit, double yLimit) {
    if (window->xmin > window->xmax) std::swap(window->xmin, window->xmax);
    if (window->ymin > window->ymax) std::swap(window->ymin, window->ymax);
    auto clamp = [](double& v, double limit) {
        if (v >= limit) v = limit;
        if (!(v >= 0)) v = 0;  // also a coordinate that is not a number
    };
    clamp(window->xmin, xLimit);
    clamp(window->xmax, xLimit);
    clamp(window->ymin, yLimit);
    clamp(window->ymax, yLimit);
}

}  // namespace

int32_t reditNormalizeBox(gExtents* window, const TPicture* image) {
    OrderAndClamp(window, static_cast<double>(image->width) - 1,
                  static_cast<double>(image->height) - 1);
    return 1;
}

int32_t reditNormalizeSearchWindow(gExtents* window, const TPicture* image) {
    OrderAndClamp(window, static_cast<double>(image->width), static_cast<double>(image->height));
    return 1;
}

// ---- Undo and packing ----

int32_t rastUndoProtectImage(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastUndoProtectImage");
    return UndoProtectTPicture(image) != 0 ? 1 : 0;
}

int32_t rastUndoEnableImage(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastUndoEnableImage");
    UndoEnableTPicture(image);
    return 1;
}

int32_t rastUndoDisableImage(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastUndoDisableImage");
    UndoDisableTPicture(image);
    return 1;
}

int32_t rastUndoResetImage(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastUndoResetImage");
    UndoResetTPicture(image);
    return 1;
}

int32_t rastUndoAbandonImage(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastUndoAbandonImage");
    UndoAbandonTPicture(image);
    return 1;
}

int32_t rastUndoToggleImage(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastUndoToggleImage");
    UndoToggleTPicture(image);
    return 1;
}

int32_t rastUndoInquireImage(TPicture* image, TPicture* target) {
    if (image == nullptr || target == nullptr)
        return Fail(tool_error::kNullPicture, "rastUndoInquireImage");
    return UndoInquireTPicture(image, target) != 0 ? 1 : 0;
}

int32_t rastPackWhiteImage(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastPackWhiteImage");
    PackWhiteTPicture(image);
    return 1;
}

int32_t rastPackBlackImage(TPicture* image) {
    if (image == nullptr) return Fail(tool_error::kNullPicture, "rastPackBlackImage");
    PackBlackTPicture(image);
    return 1;
}

}  // namespace zun::kestrix
