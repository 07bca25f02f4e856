// Cut and paste: a window of the selection out to a raster file or into the in-memory paste
// buffer, and a file or the paste buffer back in as a new selection, placed with its lower-left
// corner at an insert point and committed so that it stands as the previous selection.
//
// A cut that fails leaves the selection picked (the pick is reopened in ADD mode), so that the
// host's cancel puts it back and no pixel is lost.
#include <cmath>
#include <cstring>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"
#include "toolkit/kestrix/edit/picture_files.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast_convert.h"
#include "toolkit/kestrix/rast/rast_files.h"

namespace zun::kestrix {
namespace {

bool IsPasteBuffer(const char* name) {
    return std::strcmp(name, kPasteBufferName) == 0;
}

// Reopens the pick as a window pick in ADD mode, with the selection still in its slot.
int32_t KeepPicked(int32_t status) {
    reditSession& s = Session();
    s.pickOpen = true;
    s.mergedPick = false;
    s.selectMode = kSelectAdd;
    s.lastPickOp = REDIT_WINDOW;
    return status;
}

}  // namespace

int32_t reditOpCut(reditCut* packet) {
    reditSession& s = Session();
    if (!s.current || !packet) return KeepPicked(REDIT_NO_IMAGE);
    gExtents& window = packet->window;
    window = {RoundHalfUp(window.xmin), RoundHalfUp(window.ymin), RoundHalfUp(window.xmax),
              RoundHalfUp(window.ymax)};
    reditNormalizeBox(&window, s.current);
    if (!IsPasteBuffer(packet->fileName)) {
        const int32_t status = WritePictureFile(packet->fileName, s.selection, packet->format,
                                                s.header, nullptr, &window);
        if (status != REDIT_OK) return KeepPicked(status);
    } else {
        if (!s.selection) return KeepPicked(REDIT_NOTHING_FOUND);
        // An exact crop: the window's inclusive far edges become the half-open bounds.
        const gExtents crop{window.xmin, window.ymin, window.xmax + 1, window.ymax + 1};
        TPicture* buffer =
            rastScaleImageWindow(s.selection, crop.xmax - crop.xmin, crop.ymax - crop.ymin, &crop);
        if (!buffer) {
            const int32_t error = rastGetLastError();
            return KeepPicked(error == tool_error::kNoMemory || error == 0 ? REDIT_NO_MEMORY
                                                                           : error);
        }
        Free(s.pasteBuffer);
        s.pasteBuffer = buffer;
        s.pasteBufferScale = s.layer ? s.layer->inchesPerUnit : 0.0;
    }
    if (s.pickCut) return reditErase();
    reditPaint(s.selection, s.foreground, s.foreground);
    return reditEndEdit();
}

namespace {

// The paste buffer at the requested resolutions. A paste into a layer with other drawing units
// keeps the drawing size: the factors include the ratio of the layers' inches per user unit.
TPicture* PasteFromBuffer(const reditPaste& p) {
    reditSession& s = Session();
    TPicture* buffer = s.pasteBuffer;
    if (p.rowDpi == 0 || p.columnDpi == 0) return rastCopyImage(buffer);
    const double layerUnits = s.layer ? s.layer->inchesPerUnit : 0.0;
    const double k =
        (layerUnits == 0 || s.pasteBufferScale == 0) ? 1.0 : layerUnits / s.pasteBufferScale;
    const double bufferRowDpi = rastGetImageRowDPI(buffer);
    const double bufferColumnDpi = rastGetImageColumnDPI(buffer);
    if (bufferRowDpi <= 0 || bufferColumnDpi <= 0) return rastCopyImage(buffer);
    const double rowFactor = p.rowDpi / bufferRowDpi * k;
    const double columnFactor = p.columnDpi / bufferColumnDpi * k;
    if (rowFactor == 1.0 && columnFactor == 1.0) return rastCopyImage(buffer);
    TPicture* scaled = rastScaleImage(buffer, rowFactor, columnFactor, 1);
    if (!scaled) return nullptr;
    // The scaler may add a row and a column; the paste keeps the scaled size.
    const double rows = RoundHalfUp(PicHeight(buffer) * rowFactor);
    const double columns = RoundHalfUp(PicWidth(buffer) * columnFactor);
    if (rows >= 1 && columns >= 1 && (PicHeight(scaled) > rows || PicWidth(scaled) > columns)) {
        TPicture* cut = rastResizeImage(scaled, rows, columns);
        if (!cut) {
            rastFreeImage(scaled);
            return nullptr;
        }
        scaled = cut;
    }
    return scaled;
}

int32_t PasteFailed() {
    reditSession& s = Session();
    Free(s.work1);
    UndoOff(s.selection);
    Clear(s.selection);
    s.work1 = NewLike(s.current);
    if (!s.work1) return reditIssuePanic();
    return REDIT_NO_MEMORY;
}

}  // namespace

int32_t reditOpPaste(const reditPaste* packet) {
    reditSession& s = Session();
    if (!packet || !s.current || !s.selection) return REDIT_NO_FILE;
    const bool fromBuffer = IsPasteBuffer(packet->fileName);
    if (fromBuffer && !s.pasteBuffer) return REDIT_NOTHING_FOUND;
    ReadFile file(fromBuffer ? nullptr : packet->fileName);
    if (!fromBuffer && !file.IsOpen()) return REDIT_NO_FILE;

    reditReturnPickedPixels();
    Free(s.work1);
    Clear(s.work2);
    UndoOff(s.selection);
    Clear(s.selection);
    UndoOn(s.selection);
    UndoReset(s.current);

    rastClearLastError();
    if (fromBuffer) {
        s.work1 = PasteFromBuffer(*packet);
    } else if (packet->rowDpi == 0 || packet->columnDpi == 0) {
        s.work1 =
            rastImportImage(file.Stream(), packet->format, nullptr, nullptr, nullptr, nullptr);
    } else {
        s.work1 = rastImportScaleImage(file.Stream(), packet->format, nullptr, nullptr, nullptr,
                                       packet->rowDpi, packet->columnDpi, nullptr);
    }
    if (!s.work1) {
        const bool memory = rastLastErrorIs(tool_error::kNoMemory);
        s.work1 = NewLike(s.current);
        if (!s.work1) return reditIssuePanic();
        return memory ? REDIT_NO_MEMORY : REDIT_READ_FAILED;
    }
    const int32_t status = rastGetLastError() != 0 ? REDIT_READ_WARNINGS : REDIT_OK;

    s.work1 = reditAlignImageHeight(s.work1, s.current, packet->insert);
    if (!s.work1 || !Or(s.selection, s.work1) || !And(s.work1, s.current)) return PasteFailed();
    PackWhite(s.work1);

    reditPaint(s.selection, s.foreground, s.foreground);
    UndoOn(s.current);
    if (!Or(s.current, s.selection)) {
        UndoToggle(s.current);
        UndoReset(s.current);
        Clear(s.work1);
        UndoOff(s.selection);
        Clear(s.selection);
        return REDIT_NO_MEMORY;
    }
    return status;
}

}  // namespace zun::kestrix
