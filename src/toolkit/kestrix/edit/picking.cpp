// Picking: the pick modes, the ADD and REMOVE switches, the pick sub-dispatcher, "all", the
// previous selection, taking the last pick back, cancelling, merging and the speckle pick.
//
// Every pick moves pixels from the current-image slot into the selection-image slot; REMOVE
// exchanges the slots so that the same picks give pixels back. The last pick is remembered in
// the two work images (work image 1 the pixels taken, work image 2 those added to the selection),
// which is all that REDIT_UNPICK needs to take it back or do it again.
#include <algorithm>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"

namespace zun::kestrix {
namespace {

bool IsWhiteSpeckPick() {
    const reditSession& s = Session();
    return s.speckleMode && s.speckleColor == kSpeckleWhite;
}

// Pick shapes whose pick keeps a record that REDIT_UNPICK can use: all but the contour, outside
// window and page-text picks.
bool PickKeepsRecord(int32_t op) {
    return IsPickShape(op) && op != REDIT_CONTOURIOP && op != REDIT_OUTSIDE_WINDOW &&
           op != REDIT_TEXTIOP;
}

int32_t UnpickFailed() {
    reditOpRedraw();
    return REDIT_NO_MEMORY;
}

// Takes back (or does again) a pick shape: the pixels of work image 1 return to the image and
// those of work image 2 leave the selection, or the other way about.
int32_t UnpickShape(bool undoing) {
    reditSession& s = Session();
    const bool sameMode = s.selectMode == s.selectModeAtPick;
    TPicture* image = sameMode ? s.current : s.selection;
    TPicture* picked = sameMode ? s.selection : s.current;
    bool ok;
    if (undoing) {
        ok = AndNot(picked, s.work2) && Or(image, s.work1);
        if (!ok) {
            AndNotConsume(picked, s.work2);
            OrConsume(image, s.work1);
        }
    } else {
        ok = AndNot(image, s.work1) && Or(picked, s.work2);
        if (!ok) {
            AndNotConsume(image, s.work1);
            OrConsume(picked, s.work2);
        }
    }
    if (!ok) return UnpickFailed();
    const bool backToImage = undoing == (s.selectModeAtPick == kSelectAdd);
    TPicture* shown = s.pickDisplay ? *s.pickDisplay : s.work1;
    reditPaint(shown, backToImage ? s.foreground : s.highlight, s.foreground);
    return REDIT_OK;
}

// White specks live only in the selection: taking the pick back removes the fills from it.
int32_t UnpickWhiteSpecks(bool undoing) {
    reditSession& s = Session();
    bool ok;
    if (s.selectMode == kSelectAdd) {
        ok = undoing ? AndNot(s.selection, s.work1) : Or(s.selection, s.work1);
    } else {
        ok = undoing ? Or(s.current, s.work1) : AndNot(s.current, s.work1);
    }
    if (!ok) return UnpickFailed();
    const bool fillsGone = undoing == (s.selectModeAtPick == kSelectAdd);
    TPicture* shown = s.pickDisplay ? *s.pickDisplay : s.work1;
    reditPaint(shown, fillsGone ? s.background : s.highlight, s.foreground);
    return REDIT_OK;
}

int32_t UnpickPrevious(bool undoing) {
    reditSession& s = Session();
    if (s.exchangeAtPick) {
        reditExchangeSlots();
        if (undoing) {
            reditPaint(s.current, s.foreground, s.foreground);
        } else {
            reditPaint(s.selection, s.highlight, s.foreground);
        }
        return REDIT_OK;
    }
    const bool add = s.selectMode == kSelectAdd;
    TPicture* image = add ? s.current : s.selection;
    TPicture* picked = add ? s.selection : s.current;
    UndoToggle(image);
    if (undoing) {
        reditPaint(picked, s.foreground, s.foreground);
        UndoToggle(picked);
    } else {
        UndoToggle(picked);
        reditPaint(s.pickCut ? s.work1 : picked, s.highlight, s.foreground);
    }
    return REDIT_OK;
}

}  // namespace

int32_t reditOpPickMode(int32_t op) {
    reditSession& s = Session();
    // A new pick sequence forgets the old one: give back whatever it still holds.
    reditReturnPickedPixels();
    s.pickCount = 0;
    s.selectMode = kSelectNone;
    s.selectModeAtPick = kSelectNone;
    s.lastPickOp = kNoPickYet;
    s.lastPickUndone = false;
    switch (op) {
        case REDIT_PICK_SELECT:
            s.pickCut = false;
            s.entityPick = false;
            break;
        case REDIT_PICK_CUT:
            s.pickCut = true;
            s.entityPick = false;
            break;
        case REDIT_PICK_ENT:
            s.pickCut = true;
            s.entityPick = true;
            s.showEntity = false;
            break;
        case REDIT_PICK_SHOW_ENT:
            s.pickCut = true;
            s.entityPick = true;
            s.showEntity = true;
            break;
        default:
            break;
    }
    return REDIT_OK;
}

int32_t reditOpAdd() {
    reditSession& s = Session();
    if ((s.pickOpen || s.mergedPick) && s.selectMode == kSelectRemove) reditExchangeSlots();
    s.selectMode = kSelectAdd;
    s.pickOpen = true;
    s.mergedPick = false;
    reditSelectModeColor();
    return REDIT_OK;
}

int32_t reditOpRemove() {
    reditSession& s = Session();
    if (s.pickCount == 0) return REDIT_NOTHING_PICKED;
    if (s.selectMode == kSelectAdd) reditExchangeSlots();
    s.selectMode = kSelectRemove;
    reditSelectModeColor();
    return REDIT_OK;
}

int32_t reditOpSpeckle(const reditSpeckle* packet) {
    reditSession& s = Session();
    if (!packet) return REDIT_OK;
    reditReturnPickedPixels();
    s.speckleMode = true;
    s.speckleHeight = std::min(packet->height, static_cast<double>(PicHeight(s.current)));
    s.speckleWidth = std::min(packet->width, static_cast<double>(PicWidth(s.current)));
    s.speckleColor = packet->mode;
    RasterEdit(REDIT_PICK_CUT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
    // REDIT_PICK_CUT ends a speckle pick in progress; this one starts now.
    s.speckleMode = true;
    return REDIT_OK;
}

int32_t reditPick(int32_t op, void* packet) {
    reditSession& s = Session();
    if (!s.current || !s.selection || !s.work1 || !s.work2) return REDIT_NO_IMAGE;
    // The viewport is the search window of object picks; it must lie inside the picture.
    gExtents window = s.viewport;
    reditNormalizeSearchWindow(&window, s.current);
    UndoOff(s.selection);
    UndoOff(s.current);
    Clear(s.work1);
    Clear(s.work2);
    if (s.pickCount == 0) Clear(s.selection);
    reditBeginEdit();
    const int32_t status = reditRunPickHandler(op, packet, window);
    if (s.entityPick) return status;
    const bool takenShown =
        (s.pickCut && s.selectMode == kSelectAdd) || (!s.pickCut && s.selectMode == kSelectRemove);
    s.pickDisplay = (takenShown || s.speckleMode) ? &s.work1 : &s.work2;
    if (status == REDIT_NO_MEMORY) {
        reditOpRedraw();
    } else {
        reditRedrawLayers(*s.pickDisplay);
    }
    return status;
}

int32_t reditOpAll() {
    reditSession& s = Session();
    if (!s.current || !s.selection) return REDIT_OK;
    UndoOff(s.selection);
    UndoOff(s.current);
    Clear(s.work1);
    Clear(s.work2);
    if (s.pickCount != 0) {
        reditBeginEdit();
    } else {
        Clear(s.selection);
    }
    reditRedrawLayers(s.current);
    return REDIT_OK;
}

int32_t reditOpPrevious() {
    reditSession& s = Session();
    if (!s.current || !s.selection) return REDIT_NO_PREVIOUS;
    if (s.exchange) {
        reditExchangeSlots();
        reditPaint(s.selection, s.highlight, s.foreground);
        return REDIT_OK;
    }
    Clear(s.work2);
    UndoReset(s.selection);
    UndoOn(s.selection);
    UndoReset(s.current);
    UndoOn(s.current);
    if (IsEmpty(s.selection)) return REDIT_NO_PREVIOUS;
    // The previous selection leaves the image and what lay under it comes back.
    bool ok = AndNot(s.current, s.selection) && OrConsume(s.current, s.work1);
    if (ok) {
        PackWhite(s.current);
        if (s.pickCut) {
            ok = UndoInquire(s.current, s.work1);
            if (ok) reditPaint(s.work1, s.highlight, s.foreground);
        } else {
            reditPaint(s.selection, s.highlight, s.foreground);
        }
    }
    if (ok) {
        // The selection keeps its pixels; its undo state is the empty picture.
        Clear(s.selection);
        UndoToggle(s.selection);
        return REDIT_OK;
    }
    UndoToggle(s.current);
    UndoReset(s.current);
    UndoReset(s.selection);
    UndoOff(s.selection);
    Clear(s.selection);
    Clear(s.work1);
    Clear(s.work2);
    return REDIT_NO_MEMORY;
}

int32_t reditOpUnpick() {
    reditSession& s = Session();
    const bool undoing = !s.lastPickUndone;
    int32_t status = REDIT_OK;
    if (s.lastPickOp == REDIT_ALL) {
        s.lastPickUndone = undoing;
        reditOpRedraw();
        return REDIT_OK;
    }
    if (s.lastPickOp == REDIT_PREVIOUS) {
        status = UnpickPrevious(undoing);
    } else if (PickKeepsRecord(s.lastPickOp)) {
        status = IsWhiteSpeckPick() ? UnpickWhiteSpecks(undoing) : UnpickShape(undoing);
    } else {
        return REDIT_CANNOT_UNPICK;
    }
    if (status == REDIT_OK) s.lastPickUndone = undoing;
    reditSelectModeColor();
    return status;
}

int32_t reditOpCancel() {
    reditSession& s = Session();
    int32_t status = REDIT_OK;
    reditSetDrawColors(s.foreground, s.foreground);
    const bool held = s.pickOpen || s.mergedPick;
    s.mergedPick = false;
    if (held && s.pickCount != 0 && s.current && s.selection) {
        reditBeginEdit();
        if (s.selectMode == kSelectRemove) reditExchangeSlots();
        UndoOff(s.current);
        UndoOff(s.selection);
        if (s.entityPick) {
            if (s.showEntity) reditPaint(s.work1, s.foreground, s.foreground);
            if (!OrConsume(s.current, s.work1)) status = REDIT_NO_MEMORY;
        } else if (!s.speckleMode) {
            reditPaint(s.selection, s.foreground, s.foreground);
            if (!IsEmpty(s.current)) {
                status = reditEndEdit();
            } else {
                s.exchange = true;
                reditExchangeSlots();
                UndoOff(s.selection);
            }
        } else if (s.speckleColor != kSpeckleWhite) {
            Clear(s.work1);
            Clear(s.work2);
            reditPaint(s.selection, s.foreground, s.foreground);
            if (!OrConsume(s.current, s.selection)) status = REDIT_NO_MEMORY;
        } else {
            Clear(s.work1);
            Clear(s.work2);
            reditPaint(s.selection, s.background, s.foreground);
            Clear(s.selection);
        }
    } else if (s.pastePending) {
        reditPaint(s.selection, s.foreground, s.foreground);
        Free(s.work1);
        s.work1 = NewLike(s.current);
        if (!s.work1 && s.current) status = reditIssuePanic();
    }
    s.pastePending = false;
    s.pickOpen = false;
    s.speckleMode = false;
    s.selectMode = kSelectNone;
    s.entityPick = false;
    return status;
}

int32_t reditOpMerge() {
    reditSession& s = Session();
    // The selection stays where it is; a later edit, pick mode, ADD or cancel still finds it.
    s.mergedPick = s.mergedPick || (s.pickOpen && s.pickCount != 0);
    s.pickOpen = false;
    return REDIT_OK;
}

int32_t reditOpSpeckEnd() {
    reditSession& s = Session();
    if (!s.current || !s.selection) return REDIT_OK;
    Clear(s.work1);
    Clear(s.work2);
    UndoOff(s.selection);
    UndoReset(s.current);
    UndoOn(s.current);
    if (s.speckleColor != kSpeckleWhite) {
        reditPaint(s.selection, s.background, s.foreground);
        // The undo list records the image without the specks; the toggle then shows it so.
        if (!OrConsume(s.current, s.selection)) return REDIT_NO_MEMORY;
        UndoToggle(s.current);
        PackWhite(s.current);
    } else {
        reditPaint(s.selection, s.foreground, s.foreground);
        if (!OrConsume(s.current, s.selection)) return REDIT_NO_MEMORY;
        PackBlack(s.current);
    }
    reditSetDrawColors(s.foreground, s.foreground);
    return REDIT_OK;
}

}  // namespace zun::kestrix
