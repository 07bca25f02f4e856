// Selection edits: erase, move, rotate, scale, mirror, copy, the two arrays and the scaled
// selection, with the two steps they share and the dispatcher's undo, clear and apply.
//
// Each edit records exactly one change: the picture shows the edit while its undo list holds the
// picture before it, so that REDIT_UNDO (a toggle of both undo lists) takes it back and a second
// REDIT_UNDO does it again. A common trick is to OR the selection back into the image with
// recording on and then toggle: the image is again without the selection, and its undo state is
// the image with it. After an edit the selection image holds the edited selection and work
// image 1 the pixels that lay under it, which is what REDIT_PREVIOUS needs to pick it up again.
//
// Every failure puts each black pixel back into the image or the selection before it returns.
#include <cmath>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"
#include "toolkit/kestrix/rast/rast_convert.h"

namespace zun::kestrix {
namespace {

// Pixels of displacement between two points, each coordinate truncated toward zero first.
// A point that is not a finite number gives no displacement.
double Displacement(double from, double to) {
    const double d = std::trunc(to) - std::trunc(from);
    return std::isfinite(d) ? d : 0.0;
}

// Replaces the picture in `slot` by the result of a transform made on a copy, so that a failed
// transform leaves the slot's picture as it was. False on failure.
template <typename Transform>
bool TransformInSlot(TPicture*& slot, Transform transform) {
    TPicture* result = transform(slot);
    if (!result) return false;
    if (result != slot) Free(slot);
    slot = result;
    return true;
}

bool TransformSelectionCopy(int32_t op, void* packet) {
    reditSession& s = Session();
    constexpr int32_t kOnCopy = 1;
    switch (op) {
        case REDIT_MOVE: {
            const auto* p = static_cast<const reditMove*>(packet);
            const double dx = Displacement(p->from.x, p->to.x);
            const double dy = Displacement(p->from.y, p->to.y);
            return TransformInSlot(s.work1, [&](TPicture* pic) {
                return rastTranslateImageData(pic, dx, dy, kOnCopy);
            });
        }
        case REDIT_ROTATE: {
            const auto* p = static_cast<const reditRotate*>(packet);
            return TransformInSlot(s.work1, [&](TPicture* pic) {
                return rastRotateImageData(pic, &p->point, p->angle, kOnCopy);
            });
        }
        case REDIT_SCALE: {
            const auto* p = static_cast<const reditScale*>(packet);
            return TransformInSlot(s.work1, [&](TPicture* pic) {
                return rastScaleImageData(pic, &p->point, p->scanline, p->pixel, kOnCopy);
            });
        }
        case REDIT_MIRROR: {
            const auto* p = static_cast<const reditMirror*>(packet);
            return TransformInSlot(s.work1, [&](TPicture* pic) {
                return rastMirrorImageData(pic, &p->point, p->angle, kOnCopy);
            });
        }
        default:
            return false;
    }
}

int32_t PreserveFlag(int32_t op, const void* packet) {
    switch (op) {
        case REDIT_MOVE:
            return static_cast<const reditMove*>(packet)->preserve;
        case REDIT_ROTATE:
            return static_cast<const reditRotate*>(packet)->preserve;
        case REDIT_SCALE:
            return static_cast<const reditScale*>(packet)->preserve;
        case REDIT_MIRROR:
            return static_cast<const reditMirror*>(packet)->preserve;
        default:
            return 0;
    }
}

// A new empty work image 1 after a failure consumed it; REDIT_PANIC when none can be made.
int32_t RenewWorkImage1(int32_t status) {
    reditSession& s = Session();
    Free(s.work1);
    s.work1 = NewLike(s.current);
    if (!s.work1) return reditIssuePanic();
    return status;
}

// Commits the transformed selection in work image 1: it becomes the selection (recorded) and is
// ORed into the image (recorded); work image 1 keeps what lay under it at the new place.
bool CommitTransformed() {
    reditSession& s = Session();
    UndoReset(s.selection);
    UndoOn(s.selection);
    Clear(s.selection);
    if (!Or(s.selection, s.work1)) return false;
    if (!And(s.work1, s.current)) return false;
    if (!Or(s.current, s.selection)) return false;
    PackWhite(s.work1);
    reditPaint(s.selection, s.foreground, s.foreground);
    return true;
}

// A commit that failed: the image goes back to its state before the edit and the selection is
// forgotten (its pixels are in the restored image).
int32_t CommitFailed() {
    reditSession& s = Session();
    UndoToggle(s.current);
    UndoReset(s.current);
    UndoReset(s.selection);
    UndoOff(s.selection);
    Clear(s.selection);
    Clear(s.work1);
    Clear(s.work2);
    reditPaint(s.current, s.foreground, s.foreground);
    return REDIT_NO_MEMORY;
}

}  // namespace

void reditBeginEdit() {
    reditSession& s = Session();
    UndoOff(s.current);
    UndoOff(s.selection);
    if (s.lastPickOp != REDIT_ALL || s.lastPickUndone || !s.current || !s.selection) return;
    const bool sameMode = (s.selectMode == kSelectAdd) == (s.selectModeAtPick == kSelectAdd);
    if (sameMode) {
        MoveAllInto(s.selection, s.current);
    } else {
        MoveAllInto(s.current, s.selection);
    }
}

int32_t reditEndEdit() {
    reditSession& s = Session();
    Clear(s.work1);
    Clear(s.work2);
    if (!s.current || !s.selection) return REDIT_OK;
    if (IsEmpty(s.current)) {
        s.exchange = true;
        reditExchangeSlots();
        return REDIT_OK;
    }
    s.exchange = false;
    if (AndInto(s.work2, s.selection, s.current) && Or(s.current, s.selection) &&
        Or(s.work1, s.work2)) {
        return REDIT_OK;
    }
    MoveAllInto(s.current, s.selection);
    Clear(s.work1);
    Clear(s.work2);
    return REDIT_NO_MEMORY;
}

int32_t reditErase() {
    reditSession& s = Session();
    if (!s.current || !s.selection) return REDIT_OK;
    if (s.entityPick) {
        reditPaint(s.work1, s.background, s.foreground);
        UndoReset(s.current);
        UndoOn(s.current);
        // The undo list records the image without the entity; the toggle shows it so.
        if (!MoveAllInto(s.current, s.work1)) return REDIT_NO_MEMORY;
        UndoToggle(s.current);
        UndoOff(s.selection);
        Clear(s.selection);
        Clear(s.work2);
        return REDIT_OK;
    }
    Clear(s.work2);
    PackWhite(s.current);
    UndoReset(s.current);
    UndoOn(s.current);
    UndoOff(s.selection);
    Clear(s.work1);
    if (IsEmpty(s.current)) {
        // Everything was selected: the selection becomes the image and is cleared, recorded.
        reditPaint(s.selection, s.background, s.foreground);
        reditExchangeSlots();
        UndoReset(s.current);
        UndoOn(s.current);
        UndoOff(s.selection);
        Clear(s.current);
    } else {
        if (!MoveAllInto(s.current, s.selection)) {
            // Part of the selection is back in the image; the rest is still selected.
            UndoReset(s.current);
            reditOpRedraw();
            return REDIT_NO_MEMORY;
        }
        const bool inquired = UndoInquire(s.current, s.work2);
        UndoToggle(s.current);
        if (inquired) {
            reditPaint(s.work2, s.background, s.foreground);
            Clear(s.work2);
        } else {
            Clear(s.work2);
            reditOpRedraw();
        }
    }
    reditSetDrawColors(s.foreground, s.foreground);
    return REDIT_OK;
}

namespace {

// The whole drawing is selected and moves: it is transformed as the image itself, the slots
// exchanged so that the previous selection is the whole image.
int32_t TransformWholeDrawing(int32_t op, void* packet) {
    reditSession& s = Session();
    s.exchange = true;
    reditExchangeSlots();
    reditPaint(s.current, s.background, s.foreground);
    if (!Or(s.work1, s.current) || !TransformSelectionCopy(op, packet)) {
        reditPaint(s.current, s.foreground, s.foreground);
        return RenewWorkImage1(REDIT_NO_MEMORY);
    }
    UndoReset(s.current);
    UndoOn(s.current);
    Clear(s.current);
    MoveAllInto(s.current, s.work1);
    reditPaint(s.current, s.foreground, s.foreground);
    return REDIT_OK;
}

}  // namespace

int32_t reditOpTransform(int32_t op, void* packet) {
    reditSession& s = Session();
    if (!s.current || !s.selection || !packet) return REDIT_OK;
    const bool preserve = PreserveFlag(op, packet) != 0;
    Clear(s.work1);
    Clear(s.work2);
    UndoOff(s.current);
    UndoOff(s.selection);

    if (IsEmpty(s.current) && !preserve) return TransformWholeDrawing(op, packet);

    s.exchange = false;
    bool ok = true;
    if (preserve) {
        ok = Or(s.current, s.selection);
        UndoReset(s.current);
        UndoOn(s.current);
        reditPaint(s.selection, s.foreground, s.foreground);
    } else {
        UndoReset(s.current);
        UndoOn(s.current);
        ok = Or(s.current, s.selection) && UndoInquire(s.current, s.work1);
        if (ok) {
            reditPaint(s.work1, s.background, s.foreground);
            Clear(s.work1);
            UndoToggle(s.current);
            PackWhite(s.current);
            ok = AndInto(s.work2, s.selection, s.current);
            PackWhite(s.work2);
        }
    }
    if (!ok) {
        MoveAllInto(s.current, s.selection);
        UndoReset(s.current);
        reditPaint(s.current, s.foreground, s.foreground);
        return REDIT_NO_MEMORY;
    }

    if (!Or(s.work1, s.selection) || !TransformSelectionCopy(op, packet)) {
        // The selection goes back to its old place, so that nothing is lost.
        if (!preserve) Or(s.current, s.selection);
        UndoReset(s.current);
        Clear(s.work2);
        reditPaint(s.current, s.foreground, s.foreground);
        return RenewWorkImage1(REDIT_NO_MEMORY);
    }
    if (!CommitTransformed()) return CommitFailed();
    return REDIT_OK;
}

int32_t reditOpCopy(const reditCopy* packet) {
    reditSession& s = Session();
    if (!s.current || !s.selection || !packet) return REDIT_OK;
    Clear(s.work1);
    Clear(s.work2);
    reditPaint(s.selection, s.foreground, s.foreground);
    UndoOff(s.current);
    UndoOff(s.selection);
    AndInto(s.work2, s.selection, s.current);
    PackWhite(s.work2);
    if (!Or(s.current, s.selection)) {
        Clear(s.work2);
        MoveAllInto(s.current, s.selection);
        return REDIT_NO_MEMORY;
    }
    UndoReset(s.current);
    UndoOn(s.current);
    const double dx = Displacement(packet->from.x, packet->to.x);
    const double dy = Displacement(packet->from.y, packet->to.y);
    const bool moved = Or(s.work1, s.selection) && TransformInSlot(s.work1, [&](TPicture* pic) {
                           return rastTranslateImageData(pic, dx, dy, 1);
                       });
    if (!moved) {
        // The selection is in the image already; only the copy is given up.
        UndoReset(s.selection);
        Clear(s.selection);
        Clear(s.work2);
        return RenewWorkImage1(REDIT_NO_MEMORY);
    }
    if (!CommitTransformed()) return CommitFailed();
    return REDIT_OK;
}

namespace {

// Builds the rectangular array of `item` in work image 1: the first column by repeated
// translations down, then the columns by repeated translations across. Displacements are
// truncated step by step, so they add up as whole pixels.
bool BuildRectArray(TPicture*& item, const reditRectArray& p) {
    reditSession& s = Session();
    if (!Or(s.work1, item)) return false;
    for (int32_t row = 1; row < p.rows; ++row) {
        if (!rastTranslateImageData(item, 0.0, p.yStep, 0) || !Or(s.work1, item)) return false;
    }
    if (!Or(item, s.work1)) return false;
    for (int32_t column = 1; column < p.columns; ++column) {
        if (!rastTranslateImageData(item, p.xStep, 0.0, 0)) return false;
        const bool last = column == p.columns - 1;
        if (!(last ? OrConsume(s.work1, item) : Or(s.work1, item))) return false;
    }
    return true;
}

// A displacement computed with sines and cosines, freed of rounding noise before it is truncated
// to whole pixels (cos(3 pi / 2) is not quite 0, and -9.9999999999999982 truncates to -9).
double WholeIfNearly(double v) {
    constexpr double kNoise = 1e-9;
    const double nearest = std::round(v);
    return std::fabs(v - nearest) < kNoise ? nearest : v;
}

// Builds the polar array of `item` in work image 1: item i is the item carried about the base
// point by i step angles, turned with it or not.
bool BuildPolarArray(TPicture* item, const reditPolarArray& p) {
    reditSession& s = Session();
    if (!Or(s.work1, item)) return false;
    const double x = p.basePoint.x - p.dataPoint.x;
    const double y = p.basePoint.y - p.dataPoint.y;
    const double c = std::sqrt(x * x + y * y);
    const double t = std::atan2(-y, x);
    for (int32_t i = 1; i < p.items; ++i) {
        const double a = i * p.angle;
        TPicture* copy = p.rotate
                             ? rastRotateImageData(item, &p.basePoint, a, 1)
                             : rastTranslateImageData(item, WholeIfNearly(x - c * std::cos(t + a)),
                                                      WholeIfNearly(y + c * std::sin(t + a)), 1);
        if (!copy) return false;
        const bool merged = OrConsume(s.work1, copy);
        rastFreeImage(copy);
        if (!merged) return false;
    }
    return true;
}

}  // namespace

int32_t reditOpArray(int32_t op, void* packet) {
    reditSession& s = Session();
    if (!s.current || !s.selection || !packet) return REDIT_OK;
    Clear(s.work1);
    Clear(s.work2);
    UndoOff(s.current);
    UndoOff(s.selection);
    reditPaint(s.selection, s.foreground, s.foreground);
    if (IsEmpty(s.current)) {
        s.exchange = true;
    } else {
        s.exchange = false;
        if (!Or(s.current, s.selection)) {
            MoveAllInto(s.current, s.selection);
            return REDIT_NO_MEMORY;
        }
        UndoReset(s.current);
        UndoOn(s.current);
        if (!AndInto(s.work2, s.selection, s.current)) return REDIT_NO_MEMORY;
        PackWhite(s.work2);
    }
    TPicture* item = NewLike(s.current);
    bool built = item && Or(item, s.selection);
    if (built) {
        built = op == REDIT_RECT_ARRAY
                    ? BuildRectArray(item, *static_cast<const reditRectArray*>(packet))
                    : BuildPolarArray(item, *static_cast<const reditPolarArray*>(packet));
    }
    Free(item);
    if (!built) {
        Clear(s.work1);
        if (s.exchange) {
            reditExchangeSlots();
        } else {
            UndoReset(s.current);
            Clear(s.selection);
            Clear(s.work2);
        }
        return REDIT_NO_MEMORY;
    }
    if (s.exchange) {
        reditExchangeSlots();
        UndoReset(s.current);
        UndoOn(s.current);
        Clear(s.current);
        MoveAllInto(s.current, s.work1);
        reditPaint(s.current, s.foreground, s.foreground);
        return REDIT_OK;
    }
    if (!CommitTransformed()) return CommitFailed();
    return REDIT_OK;
}

namespace {

inline constexpr double kQuarterTurn = 1.5707963267948966;
inline constexpr double kThreeQuarterTurn = 4.71238898038469;

int32_t ScaleSelectionRefused(int32_t status) {
    reditSession& s = Session();
    reditPaint(s.selection, s.foreground, s.foreground);
    Clear(s.selection);
    return status;
}

}  // namespace

namespace {

// The target size of a scaled selection and its scale. With fit the window is scaled to fit
// the target; otherwise the factors are given and the window or the target is shortened to the
// smaller of the two. False when nothing is left to scale.
struct ScaledSize {
    double targetRows;
    double targetColumns;
    double w;  // window width and height, pixels
    double h;
    double scale;
};

bool ScaleSelectionSize(reditScaleSelection& packet, bool quarterTurn, ScaledSize& size) {
    gExtents& window = packet.window;
    size.targetRows = quarterTurn ? packet.columns : packet.rows;
    size.targetColumns = quarterTurn ? packet.rows : packet.columns;
    size.w = window.xmax - window.xmin;
    size.h = window.ymax - window.ymin;
    if (packet.fit) {
        if (size.w == 0 || size.h == 0) return false;
        size.scale = std::min(size.targetColumns / size.w, size.targetRows / size.h);
        return true;
    }
    if (packet.scanline == 0 || packet.pixel == 0) return false;
    if (size.targetColumns < size.w * packet.pixel) {
        size.w = size.targetColumns / packet.pixel;
        window.xmax = window.xmin + size.w;
    } else {
        size.targetColumns = std::trunc(size.w * packet.pixel);
    }
    if (size.targetRows < size.h * packet.scanline) {
        size.h = size.targetRows / packet.scanline;
        window.ymin = window.ymax - size.h;
    } else {
        size.targetRows = std::trunc(size.h * packet.scanline);
    }
    size.scale = std::min(packet.pixel, packet.scanline);
    return true;
}

}  // namespace

int32_t reditOpScaleSelection(reditScaleSelection* packet, bool picked) {
    reditSession& s = Session();
    if (!s.current || !s.selection || !packet) return REDIT_OK;
    if (!Or(s.current, s.selection)) {
        reditPaint(s.selection, s.foreground, s.foreground);
        MoveAllInto(s.current, s.selection);
        return REDIT_NO_MEMORY;
    }
    s.storedAngle = packet->angle;
    s.storedWindow = packet->window;
    s.pasteOffsetX = packet->window.xmin;
    s.pasteOffsetY = packet->window.ymin;
    s.quarterTurn = packet->angle == kQuarterTurn || packet->angle == kThreeQuarterTurn;
    ScaledSize size{};
    if (!ScaleSelectionSize(*packet, s.quarterTurn, size))
        return ScaleSelectionRefused(REDIT_BAD_SCALE);
    s.pasteScale = size.scale;
    s.targetRows = static_cast<int32_t>(size.targetRows);
    s.targetColumns = static_cast<int32_t>(size.targetColumns);
    const double outColumns = std::min(size.targetColumns, size.w * size.scale);
    const double outRows = std::min(size.targetRows, size.h * size.scale);
    if (RoundHalfUp(outColumns) < 1 || RoundHalfUp(outRows) < 1 || s.targetRows < 1 ||
        s.targetColumns < 1)
        return ScaleSelectionRefused(REDIT_BAD_SCALE);

    Free(s.work1);
    TPicture* result = nullptr;
    if (picked) {
        TPicture* scaled = rastScaleImageWindow(s.selection, outColumns, outRows, &packet->window);
        if (scaled) {
            result = rastResizeImage(scaled, s.targetRows, s.targetColumns);
            if (!result) rastFreeImage(scaled);
        }
    } else {
        result = rastAllocImage(s.targetRows, s.targetColumns);
    }
    if (!result) {
        ScaleSelectionRefused(REDIT_NO_MEMORY);
        s.pastePending = false;
        return RenewWorkImage1(REDIT_NO_MEMORY);
    }
    rastSetImageDPI(result, packet->rowDpi, packet->columnDpi);
    s.work1 = result;
    s.pastePending = true;
    return REDIT_OK;
}

int32_t reditOpApply() {
    reditSession& s = Session();
    if (!s.current || !s.selection) return REDIT_OK;
    reditPaint(s.selection, s.foreground, s.foreground);
    Clear(s.work1);
    Clear(s.work2);
    s.exchange = false;
    if (AndInto(s.work1, s.selection, s.current) && Or(s.current, s.selection)) {
        UndoReset(s.selection);
        UndoOn(s.selection);
        Clear(s.selection);
        UndoToggle(s.selection);
        return REDIT_OK;
    }
    MoveAllInto(s.current, s.selection);
    Clear(s.work1);
    return REDIT_NO_MEMORY;
}

int32_t reditOpUndo() {
    reditSession& s = Session();
    if (!s.current) return REDIT_OK;
    UndoToggle(s.current);
    UndoToggle(s.selection);
    std::swap(s.work1, s.work2);
    return REDIT_OK;
}

int32_t reditOpClear() {
    reditSession& s = Session();
    Clear(s.work1);
    Clear(s.work2);
    Clear(s.selection);
    UndoReset(s.selection);
    return REDIT_OK;
}

}  // namespace zun::kestrix
