// Operations on the current image as a whole: crop, flip, turn, invert, resize, centre and the
// deskew of the picked pixels.
//
// Crop and invert record their change, so that REDIT_UNDO takes it back; the operations that
// change the picture's size start new, empty undo lists and new selection and work images. A
// pick that is open when one of them runs gives its pixels back to the image first, since the
// selection image is cleared or replaced.
#include <cmath>
#include <numbers>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast_convert.h"

namespace zun::kestrix {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kBlack = 1;

// The status of a failed resize, by the toolkit last error.
int32_t ResizeFailure() {
    if (rastLastErrorIs(tool_error::kNoMemory)) return REDIT_NO_MEMORY;
    if (rastLastErrorIs(tool_error::kBadSize)) return REDIT_SIZE_OUT_OF_RANGE;
    return REDIT_FAILED;
}

// Resizes the current image in place; false (the image unchanged) on failure.
bool ResizeCurrent(double rows, double columns) {
    reditSession& s = Session();
    TPicture* resized = rastResizeImage(s.current, rows, columns);
    if (!resized) return false;
    s.current = resized;
    return true;
}

// Moves the contents of the current image; a failure for lack of memory loses it (21).
int32_t TranslateCurrent(double dx, double dy) {
    reditSession& s = Session();
    if (rastTranslateImageData(s.current, dx, dy, 0)) return REDIT_OK;
    if (rastLastErrorIs(tool_error::kNoMemory)) {
        Free(s.current);
        reditIssuePanic();
        return REDIT_IMAGE_LOST;
    }
    return rastLastErrorIs(tool_error::kFailed) ? REDIT_NO_MEMORY : REDIT_FAILED;
}

// New selection and work images of the current size; REDIT_PANIC when they cannot be made.
int32_t RenewWorkImages() {
    reditFreeWorkImages();
    if (!reditAllocWorkImages()) return reditIssuePanic();
    return REDIT_OK;
}

}  // namespace

int32_t reditOpCrop(reditCrop* packet) {
    reditSession& s = Session();
    if (!s.current || !packet) return REDIT_OK;
    reditReturnPickedPixels();
    reditNormalizeBox(&packet->window, s.current);
    UndoOff(s.selection);
    Clear(s.selection);
    Clear(s.work1);
    Clear(s.work2);
    UndoReset(s.current);
    UndoOn(s.current);
    rastSetGCColor(&s.gc, kBlack);
    if (!rastDrawFilledRectangle(s.work2, &packet->window, &s.gc)) {
        Clear(s.work2);
        return REDIT_NO_MEMORY;
    }
    if (!AndConsume(s.current, s.work2)) {
        // Half a crop is none: the recorded slots go back.
        UndoToggle(s.current);
        UndoReset(s.current);
        Clear(s.work2);
        reditOpRedraw();
        return REDIT_NO_MEMORY;
    }
    if (!UndoInquire(s.current, s.work2)) {
        Clear(s.work2);
        reditOpRedraw();
        return REDIT_NO_MEMORY;
    }
    reditPaint(s.work2, s.background, s.foreground);
    Clear(s.work2);
    reditSetDrawColors(s.foreground, s.foreground);
    return REDIT_OK;
}

int32_t reditOpFlip(const reditFlip* packet) {
    reditSession& s = Session();
    if (!s.current || !packet) return REDIT_OK;
    reditReturnPickedPixels();
    UndoOff(s.current);
    UndoOff(s.selection);
    Clear(s.selection);
    Clear(s.work1);
    Clear(s.work2);
    if (packet->type != kFlipRows && packet->type != kFlipColumns) return REDIT_OK;
    for (TPicture** slot : {&s.current, &s.selection, &s.work1, &s.work2}) {
        if (!*slot) continue;
        TPicture* mirrored = packet->type == kFlipRows
                                 ? rastHorizontalMirrorImage(*slot, nullptr, 0)
                                 : rastVerticalMirrorImage(*slot, nullptr, 0);
        // A mirror that could not be made leaves the slot's picture in place.
        if (mirrored) *slot = mirrored;
    }
    return REDIT_OK;
}

int32_t reditOpTurn(const reditTurn* packet) {
    reditSession& s = Session();
    if (!s.current || !packet || packet->angle == 0.0) return REDIT_OK;
    reditReturnPickedPixels();
    UndoDrop(s.current);
    UndoDrop(s.selection);
    Clear(s.selection);
    Clear(s.work1);
    Clear(s.work2);
    // Turned on a copy, so that a failed turn leaves the picture as it was.
    TPicture* turned = rastRotateImage(s.current, packet->angle, nullptr, 1);
    if (!turned) {
        UndoProtectOff(s.current);
        UndoProtectOff(s.selection);
        return REDIT_NO_MEMORY;
    }
    if (turned != s.current) Free(s.current);
    s.current = turned;
    if (!UndoProtectOff(s.current)) return reditIssuePanic();
    return RenewWorkImages();
}

int32_t reditOpInvert() {
    reditSession& s = Session();
    if (!s.current) return REDIT_OK;
    reditReturnPickedPixels();
    UndoReset(s.current);
    UndoReset(s.selection);
    UndoOff(s.selection);
    UndoOn(s.current);
    reditPaint(s.current, s.background, s.foreground);
    Clear(s.selection);
    Clear(s.work1);
    Clear(s.work2);
    rastNotImage(s.current);
    reditPaint(s.current, s.foreground, s.foreground);
    return REDIT_OK;
}

int32_t reditOpResize(const reditResize* packet) {
    reditSession& s = Session();
    if (!packet) return REDIT_OK;
    if (!(packet->width > 0) || !(packet->height > 0) || !std::isfinite(packet->width) ||
        !std::isfinite(packet->height))
        return REDIT_BAD_SIZE;
    if (!std::isfinite(packet->origin.x) || !std::isfinite(packet->origin.y)) return REDIT_FAILED;
    if (!s.current) return REDIT_OK;
    reditReturnPickedPixels();
    UndoOff(s.current);
    const double h = PicHeight(s.current);
    const double w = PicWidth(s.current);
    const double newH = packet->height;
    const double newW = packet->width;
    if ((newH > h || newW > w) && !ResizeCurrent(std::max(newH, h), std::max(newW, w)))
        return ResizeFailure();
    if (packet->origin.x != 0 || packet->origin.y != 0) {
        const int32_t status = TranslateCurrent(packet->origin.x, packet->origin.y);
        if (status != REDIT_OK) return status;
    }
    reditFreeWorkImages();
    if ((newH < h || newW < w) && !ResizeCurrent(newH, newW)) return reditIssuePanic();
    if (!reditAllocWorkImages()) return reditIssuePanic();
    return REDIT_OK;
}

int32_t reditOpCenter(const reditPoint* packet) {
    reditSession& s = Session();
    if (!s.current || !packet) return REDIT_OK;
    if (!std::isfinite(packet->source.x) || !std::isfinite(packet->source.y)) return REDIT_FAILED;
    reditReturnPickedPixels();
    const double x = packet->source.x;
    const double y = packet->source.y;
    const double h = PicHeight(s.current);
    const double w = PicWidth(s.current);
    const double halfHeight = std::max(y, h - y);
    const double halfWidth = std::max(x, w - x);
    UndoOff(s.current);
    const double rows = RoundHalfUp(2 * halfHeight);
    const double columns = RoundHalfUp(2 * halfWidth);
    if (!ResizeCurrent(rows, columns)) return ResizeFailure();
    const double dx = x >= w / 2 ? 0.0 : columns - w;
    const double dy = y >= h / 2 ? 0.0 : rows - h;
    if (dx != 0 || dy != 0) {
        const int32_t status = TranslateCurrent(dx, dy);
        if (status != REDIT_OK) return status;
    }
    return RenewWorkImages();
}

namespace {

// The turn that makes a reference line at angle a horizontal or vertical, whichever is nearer.
double DeskewResidual(double a) {
    if (a >= kPi) a = std::fmod(a, kPi);
    if (a <= kPi / 4) return -a;
    if (a >= 3 * kPi / 4) return kPi - a;
    return kPi / 2 - a;
}

}  // namespace

int32_t reditOpDeskew(const reditDeskew* packet) {
    reditSession& s = Session();
    if (!s.current || !s.selection || !packet) return REDIT_OK;
    // The picked pixels are in the current-image slot, the rest of the drawing in the other.
    Free(s.work1);
    Free(s.work2);
    UndoDrop(s.current);
    PackWhite(s.current);
    PackBlack(s.current);
    int32_t status = REDIT_OK;
    TPicture* rotated =
        rastRotateImageData(s.current, &packet->point, DeskewResidual(packet->angle), 1);
    if (rotated) {
        TPicture* old = s.current;
        s.current = s.selection;
        s.selection = rotated;
        reditPaint(old, s.background, s.foreground);
        rastFreeImage(old);
        reditPaint(s.selection, s.highlight, s.foreground);
        reditSelectModeColor();
    } else {
        // The turn was made on a copy: the picked pixels simply go back into the drawing.
        UndoOff(s.selection);
        MoveAllInto(s.selection, s.current);
        reditExchangeSlots();
        status = REDIT_NO_MEMORY;
    }
    if (!UndoProtectOff(s.current) || !UndoProtectOff(s.selection)) return reditIssuePanic();
    s.work1 = NewLike(s.current);
    s.work2 = NewLike(s.current);
    if (!s.work1 || !s.work2) return reditIssuePanic();
    reditSetDrawColors(s.foreground, s.foreground);
    return status;
}

}  // namespace zun::kestrix
