// The operations that hand the picture or the selection to the heavy engines and fold their
// results back: vectorising the selection (CAD and contour modes), edges, text recognition, the
// page clean-up, the recognition set-up operations, the diagnostic image dump and the merge of
// two raster layers. The engines themselves are reached through engines.h.
#include <cmath>
#include <cstdio>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"
#include "toolkit/kestrix/edit/engines.h"
#include "toolkit/kestrix/edit/picture_files.h"
#include "toolkit/kestrix/picture/edges.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {
namespace {

int32_t RunConvert(const reditConvert& p, bool withOptions) {
    reditSession& s = Session();
    return engines::r2vCadVectorize(s.selection, p.orthoTolerance, p.orthoUseWidth, p.gridTolerance,
                                    p.gridUseWidth, p.composedSegments, p.promoteAlignments,
                                    p.function, &p.rectifyInfo, withOptions ? p.arrowheads : 0,
                                    withOptions ? p.rectifyOption : 0,
                                    withOptions ? p.promotionOption : 0,
                                    withOptions && p.promoteAlignments != 0 ? p.alignmentWidth : 0);
}

int32_t RunContour(const reditContour& p) {
    reditSession& s = Session();
    return engines::vrMapR2vRun(s.selection, p.lineWidthMax, p.widthTable, p.smoothing,
                                p.composeSegments, p.layerFill, p.textString, p.textOption, p.units,
                                p.function);
}

// Puts the selection back into the image as it was picked.
int32_t CommitBack() {
    reditSession& s = Session();
    reditPaint(s.selection, s.foreground, s.foreground);
    return reditEndEdit();
}

}  // namespace

int32_t reditOpConvert(reditConvert* packet) {
    reditSession& s = Session();
    if (!packet || !s.current || !s.selection) return REDIT_OK;
    reditPaint(s.selection, s.foreground, s.foreground);
    const int32_t status = RunConvert(*packet, true);
    if (status != REDIT_OK) {
        reditEndEdit();
        return status;
    }
    return packet->erase ? reditErase() : reditEndEdit();
}

int32_t reditOpContour(reditContour* packet) {
    reditSession& s = Session();
    if (!packet || !s.current || !s.selection) return REDIT_OK;
    const int32_t status = RunContour(*packet);
    if (status != REDIT_OK) {
        CommitBack();
        return status;
    }
    return packet->erase ? reditErase() : CommitBack();
}

int32_t reditOpEdge(reditEdge* packet) {
    reditSession& s = Session();
    if (!packet || !s.current || !s.selection || !s.work2) return REDIT_OK;
    if (!EdgeTPicture(s.current, s.selection, s.work2)) {
        CommitBack();
        return REDIT_FAILED;
    }
    reditPaint(s.selection, s.background, s.foreground);
    UndoReset(s.current);
    UndoOn(s.current);
    if (!Or(s.current, s.selection)) {
        MoveAllInto(s.current, s.selection);
        UndoReset(s.current);
        reditPaint(s.current, s.foreground, s.foreground);
        return REDIT_DONE_IN_PART;
    }
    UndoToggle(s.current);
    UndoReset(s.selection);
    UndoOn(s.selection);
    int32_t status = REDIT_OK;
    if (packet->mode == kEdgeIntoImage) {
        if (!Or(s.current, s.work2)) status = REDIT_NO_MEMORY;
        Clear(s.selection);
        Clear(s.work1);
        Clear(s.work2);
    } else if (packet->mode == kEdgeConvert || packet->mode == kEdgeContour) {
        Clear(s.selection);
        Or(s.selection, s.work2);
        bool erase = false;
        if (packet->mode == kEdgeConvert && packet->packet) {
            const auto* p = static_cast<const reditConvert*>(packet->packet);
            status = RunConvert(*p, false);
            erase = p->erase != 0;
        } else if (packet->packet) {
            const auto* p = static_cast<const reditContour*>(packet->packet);
            status = RunContour(*p);
            erase = p->erase != 0;
        }
        if (status != REDIT_OK || !erase) {
            // The raster is unchanged: the selection as picked goes back into the image.
            UndoToggle(s.selection);
            UndoReset(s.selection);
            UndoOff(s.selection);
            Or(s.current, s.selection);
        }
    }
    reditPaint(s.current, s.foreground, s.foreground);
    return status;
}

int32_t reditOpConvertText(reditTextConvert* packet) {
    reditSession& s = Session();
    if (!packet || !s.current || !s.selection) return REDIT_OK;
    TPicture* copy = rastCopyImage(s.selection);
    if (!copy) {
        CommitBack();
        return REDIT_NO_MEMORY;
    }
    rastClearLastError();
    const int32_t recognised = engines::ConvertText(
        copy, static_cast<int32_t>(std::trunc(packet->char_alignment)), packet->spacesize, *packet,
        static_cast<int32_t>(std::trunc(packet->recogthresh)));
    rastFreeImage(copy);
    if (!recognised) {
        reditPaint(s.selection, s.foreground, s.foreground);
        if (!Or(s.current, s.selection)) MoveAllInto(s.current, s.selection);
        // Nothing recognised is no failure; a recognition that ran out of memory (the engine's
        // allocation failures are "failed as a whole") is, and must not pass for an empty page.
        if (rastLastErrorIs(tool_error::kNoMemory) || rastLastErrorIs(tool_error::kFailed))
            return REDIT_NO_MEMORY;
        return REDIT_OK;
    }
    if (packet->delraster) return reditErase();
    CommitBack();
    return REDIT_OK;
}

namespace {

// Clean-up kinds and the despeckle mode of the text extraction.
constexpr int32_t kCleanDeskew = 0;
constexpr int32_t kCleanPart = 1;
constexpr int32_t kCleanPage = 2;
constexpr int32_t kCleanTextExtract = 4;
constexpr int32_t kTextExtractMode = 16;
// The level of the diagnostic hook's calls around the page clean-up stages.
constexpr int32_t kDebugStageLevel = 2;

bool SameSize(TPicture* a, TPicture* b) {
    return PicWidth(a) == PicWidth(b) && PicHeight(a) == PicHeight(b);
}

int32_t CleanFailed() {
    reditSession& s = Session();
    Clear(s.selection);
    if (rastLastErrorIs(tool_error::kNoMemory)) {
        Free(s.current);
        reditIssuePanic();
        return REDIT_IMAGE_LOST;
    }
    return REDIT_NO_MEMORY;
}

int32_t reditCleanPage(int32_t mode, int32_t type) {
    reditSession& s = Session();
    if (!s.current || !s.selection) return REDIT_OK;
    reditReturnPickedPixels();
    Clear(s.work1);
    Clear(s.work2);
    UndoOff(s.selection);
    TPicture* page = nullptr;
    if (type == kCleanDeskew) {
        double angle = 0.0;
        page = engines::Deskew(s.current, &angle);
    } else {
        page = engines::Despeckle(s.current, s.selection,
                                  type == kCleanTextExtract ? kTextExtractMode : mode);
    }
    if (!page) return CleanFailed();
    if (!SameSize(page, s.selection)) {
        TPicture* resized = rastResizeImage(page, PicHeight(s.selection), PicWidth(s.selection));
        if (!resized) return CleanFailed();
        page = resized;
    }
    s.current = page;
    UndoProtectOff(s.current);
    if (!AndNot(s.selection, s.current)) return CleanFailed();
    s.pickCut = true;
    s.selectMode = kSelectAdd;
    s.selectModeAtPick = kSelectAdd;
    s.lastPickOp = kNoPickYet;
    s.pickDisplay = &s.selection;
    s.pickCount = 1;
    s.speckleMode = false;
    PackWhite(s.current);
    reditPaint(s.current, s.foreground, s.foreground);
    if (type == kCleanPart || type == kCleanTextExtract) {
        // The removed pixels stand as a pick to extend, erase or cancel.
        s.pickOpen = true;
        s.mergedPick = false;
        reditPaint(s.selection, s.highlight, s.foreground);
    } else {
        Clear(s.selection);
    }
    return REDIT_OK;
}

}  // namespace

int32_t reditOpPageClean(int32_t op, const reditClean* packet) {
    // Each page operation: its clean-up kind, the despeckle mode it forces (or the packet's), and
    // the texts of the diagnostic hook around it.
    struct PageOperation {
        int32_t op;
        int32_t type;
        bool packetMode;
        int32_t mode;
        const char* before;
        const char* after;
    };
    static constexpr PageOperation kOperations[] = {
        {REDIT_AUTODESKEW, kCleanDeskew, false, 0, "Before AutoDeskew", "After AutoDeskew"},
        {REDIT_AUTOCLEAN, kCleanPage, true, 0, "Before AutoDespeckle", "After AutoDespeckle"},
        {REDIT_AUTOCLEANIOP, kCleanPart, true, 0, "Before AutoCleanIOP", "After AutoCleanIOP"},
        {REDIT_TEXT_EXTRACT, kCleanTextExtract, false, kTextExtractMode, "Before TextExtract",
         "After TextExtract"},
    };
    for (const PageOperation& page : kOperations) {
        if (page.op != op) continue;
        const int32_t mode = page.packetMode ? (packet ? packet->mode : 0) : page.mode;
        reditDebugMessage(page.before, kDebugStageLevel);
        const int32_t status = reditCleanPage(mode, page.type);
        reditDebugMessage(page.after, kDebugStageLevel);
        return status;
    }
    return REDIT_OK;
}

int32_t WriteDebugImage(TPicture* picture, const char* fileName) {
    if (!picture || !fileName || fileName[0] == '\0') return 0;
    return WritePictureFile(fileName, picture, zun::rio::format::kCalsG4, nullptr, nullptr) ==
                   REDIT_OK
               ? 1
               : 0;
}

// The recognition engine's answers become statuses here and nowhere else: the set-up, training
// and closing of classifiers answer 0 or a failure (24), opening and saving a classifier and
// loading word lists answer their status, saving the word list fails as a whole (6), and the
// touching-character files answer 1 when none was read (19) and 2 when one of the two failed (1).
int32_t reditOpRecognition(int32_t op, void* packet) {
    if (!packet) return REDIT_OK;
    constexpr int32_t kTouchNoFile = 1;
    constexpr int32_t kTouchOneFailed = 2;
    switch (op) {
        case REDIT_TRAIN_TEXT:
            engines::TrainText(*static_cast<reditTextTrain*>(packet));
            return REDIT_OK;
        case REDIT_TEXT_ICR_INIT:
            return engines::TextICRInit(*static_cast<reditICRInit*>(packet)) == REDIT_OK
                       ? REDIT_OK
                       : REDIT_FAILED;
        case REDIT_TEXT_ICR_OPEN:
            return engines::TextICROpen(*static_cast<reditICROpen*>(packet));
        case REDIT_TEXT_ICR_TRAIN:
            engines::TextICRTrain(*static_cast<reditICRTrain*>(packet));
            return REDIT_OK;
        case REDIT_TEXT_ICR_SAVE:
            return engines::TextICRSave(*static_cast<reditICRSave*>(packet));
        case REDIT_TEXT_ICR_CLOSE:
            return engines::TextICRClose(*static_cast<reditICRClose*>(packet)) == REDIT_OK
                       ? REDIT_OK
                       : REDIT_FAILED;
        case REDIT_TEXT_WORD_INIT:
            return engines::TextWordInit(*static_cast<reditTextWordInit*>(packet));
        case REDIT_TEXT_WORD_SAVE:
            return engines::TextWordSave(*static_cast<reditTextWordSave*>(packet)) == REDIT_OK
                       ? REDIT_OK
                       : REDIT_WRITE_FAILED;
        case REDIT_TEXT_TOUCH_INIT:
            switch (engines::TextTouchInit(*static_cast<reditTextTouchInit*>(packet))) {
                case kTouchNoFile:
                    return REDIT_NO_FILE;
                case kTouchOneFailed:
                    return REDIT_DONE_IN_PART;
                default:
                    return REDIT_OK;
            }
        default:
            return REDIT_OK;
    }
}

}  // namespace zun::kestrix

using namespace zun::kestrix;

int32_t reditMergeLayers(int32_t a, int32_t b) {
    RasterLayer* first = reditGetLayer(a);
    RasterLayer* second = reditGetLayer(b);
    if (!first || !second || !first->image || !second->image) return REDIT_NO_IMAGE;
    TPicture* pa = first->image;
    TPicture* pb = second->image;
    if (!SameSize(pa, pb) || rastGetImageRowDPI(pa) != rastGetImageRowDPI(pb) ||
        rastGetImageColumnDPI(pa) != rastGetImageColumnDPI(pb))
        return REDIT_OK;
    UndoOff(pa);
    UndoOff(pb);
    if (!Or(pa, pb)) return REDIT_NO_MEMORY;
    UndoOn(pa);
    UndoOn(pb);
    return REDIT_OK;
}
