// Bringing a picture into the edit state and taking it out: create, load, save, save the scaled
// selection, status, bounds, close, and single rows in and out as 32-bit words.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"
#include "toolkit/kestrix/edit/picture_files.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast_files.h"

namespace zun::kestrix {
namespace {

constexpr double kLargestSide = 4294967295.0;

// The writer's progress reports, handed to the save callback. Row 0 would ask the callback for
// a name, so progress counts from 1.
int32_t SaveProgress(int32_t /*rows*/, int32_t row) {
    const reditSaveFn callback = Session().saveProgress;
    return callback ? callback(row + 1, nullptr) : 1;
}

bool HasRunLengthExtension(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    const char* ext = dot + 1;
    return std::strlen(ext) == 3 && std::tolower(ext[0]) == 'r' && std::tolower(ext[1]) == 'l' &&
           std::tolower(ext[2]) == 'c';
}

// A new current image: undo list with recording off, new selection and work images.
bool AdoptCurrentImage() {
    reditSession& s = Session();
    return UndoProtectOff(s.current) && reditAllocWorkImages();
}

void SetLayerResolution(double rowDpi, double columnDpi) {
    reditSession& s = Session();
    if (!s.layer) return;
    s.layer->defaultRowDpi = rowDpi;
    s.layer->defaultColumnDpi = columnDpi;
}

}  // namespace

int32_t reditOpCreate(const reditCreate* packet) {
    reditSession& s = Session();
    if (!s.layer) return REDIT_NO_IMAGE;
    if (!packet || packet->height < 1 || packet->width < 1 || packet->height > kLargestSide ||
        packet->width > kLargestSide || packet->rowDpi <= 0 || packet->columnDpi <= 0)
        return REDIT_BAD_SIZE;
    reditFreeCurrentImage();
    s.current = rastAllocImage(packet->height, packet->width);
    if (!s.current) {
        if (rastLastErrorIs(tool_error::kNoMemory)) return REDIT_NO_MEMORY;
        if (rastLastErrorIs(tool_error::kBadSize)) return REDIT_SIZE_OUT_OF_RANGE;
        return REDIT_FAILED;
    }
    rastSetImageDPI(s.current, packet->rowDpi, packet->columnDpi);
    SetLayerResolution(packet->rowDpi, packet->columnDpi);
    if (!AdoptCurrentImage()) {
        reditFreeCurrentImage();
        return REDIT_NO_MEMORY;
    }
    reditSetDrawColors(s.foreground, s.foreground);
    return REDIT_OK;
}

int32_t reditOpLoad(const reditLoad* packet) {
    reditSession& s = Session();
    if (!s.layer) return REDIT_NO_IMAGE;
    if (!packet || packet->fileName[0] == '\0') return REDIT_NO_FILE;
    ReadFile file(packet->fileName);
    if (!file.IsOpen()) return REDIT_NO_FILE;
    reditFreeCurrentImage();
    const int32_t format = packet->format == 0 && HasRunLengthExtension(packet->fileName)
                               ? zun::rio::format::kRunLength
                               : packet->format;
    void* header = nullptr;
    if (packet->rowDpi != 0 && packet->columnDpi != 0) {
        s.current = rastImportScaleImage(file.Stream(), format, packet->callback, &s.currentFormat,
                                         &header, packet->rowDpi, packet->columnDpi, nullptr);
    } else {
        s.current = rastImportImage(file.Stream(), format, packet->callback, &s.currentFormat,
                                    &header, nullptr);
    }
    if (!s.current) {
        std::free(header);
        s.currentFormat = 0;
        return rastLastErrorIs(tool_error::kNoMemory) ? REDIT_NO_MEMORY : REDIT_READ_FAILED;
    }
    const int32_t status = rastGetLastError() != 0 ? REDIT_READ_WARNINGS : REDIT_OK;
    double rowDpi = rastGetImageRowDPI(s.current);
    double columnDpi = rastGetImageColumnDPI(s.current);
    if (rowDpi == 0) rowDpi = s.defaultRowDpi;
    if (columnDpi == 0) columnDpi = s.defaultColumnDpi;
    rastSetImageDPI(s.current, rowDpi, columnDpi);
    SetLayerResolution(rowDpi, columnDpi);
    if (packet->angle != 0) {
        TPicture* turned = rastRotateImage(s.current, packet->angle, nullptr, 1);
        if (!turned) {
            std::free(header);
            reditFreeCurrentImage();
            return REDIT_NO_MEMORY;
        }
        if (turned != s.current) Free(s.current);
        s.current = turned;
    }
    if (!AdoptCurrentImage()) {
        std::free(header);
        reditFreeCurrentImage();
        return REDIT_NO_MEMORY;
    }
    reditSetDrawColors(s.foreground, s.foreground);
    s.header = header;
    s.layer->header = header;
    return status;
}

int32_t reditOpSave(reditSave* packet) {
    reditSession& s = Session();
    if (!s.current) return REDIT_NO_IMAGE;
    if (!packet) return REDIT_NO_FILE;
    // Nothing of a selection survives a save; picked pixels go back to the image first.
    reditReturnPickedPixels();
    Clear(s.work1);
    Clear(s.work2);
    UndoReset(s.selection);
    Clear(s.selection);
    // The callback is told the save begins and hands back the name it expects; the file written
    // is the packet's all the same. Its old contents are replaced only by a complete new file,
    // so the name handed back needs no temporary of its own.
    const char* target = packet->fileName;
    if (packet->callback) {
        const char* handedBack = nullptr;
        packet->callback(0, &handedBack);
    }
    if (target[0] == '\0') return REDIT_NO_FILE;
    if (!zun::rio::rioCanWrite(packet->format)) return REDIT_WRITE_FAILED;
    // A turned file is written from a turned copy: the live picture keeps its pixels.
    int32_t status = REDIT_OK;
    TPicture* picture = s.current;
    TPicture* turned = nullptr;
    if (packet->angle != 0) {
        turned = rastRotateImage(s.current, packet->angle, nullptr, 1);
        if (turned) {
            picture = turned;
        } else {
            status = REDIT_TURN_FAILED;
        }
    }
    s.saveProgress = packet->callback;
    const int32_t written = WritePictureFile(target, picture, packet->format, s.header,
                                             packet->callback ? SaveProgress : nullptr);
    s.saveProgress = nullptr;
    if (turned && turned != s.current) rastFreeImage(turned);
    return written != REDIT_OK ? written : status;
}

int32_t reditOpSaveSelection(const reditSaveSelection* packet) {
    reditSession& s = Session();
    if (!packet || packet->fileName[0] == '\0') return REDIT_NO_FILE;
    if (!s.current || !s.work1) return REDIT_NO_FILE;
    s.pastePending = false;
    bool prepared = true;
    if (s.storedAngle != 0) {
        TPicture* turned = rastRotateImage(s.work1, s.storedAngle, nullptr, 1);
        if (turned) {
            if (turned != s.work1) Free(s.work1);
            s.work1 = turned;
        } else {
            prepared = false;
        }
    }
    if (prepared && s.quarterTurn) {
        TPicture* resized = rastResizeImage(s.work1, s.targetColumns, s.targetRows);
        if (resized) {
            s.work1 = resized;
        } else {
            prepared = false;
        }
    }
    int32_t status = REDIT_NO_MEMORY;
    if (prepared) {
        status = WritePictureFile(packet->fileName, s.work1, packet->format, s.header, nullptr);
        if (status == REDIT_OK) {
            reditSetDrawColors(s.foreground, s.foreground);
            reditRedrawLayers(s.selection);
        }
    }
    Free(s.work1);
    s.work1 = NewLike(s.current);
    if (!s.work1) return reditIssuePanic();
    return status;
}

int32_t reditOpStatus(reditStatus* packet) {
    if (!packet) return REDIT_OK;
    const reditSession& s = Session();
    *packet = reditStatus{};
    if (!s.current) return REDIT_OK;
    packet->width = rastGetImageWidth(s.current);
    packet->height = rastGetImageHeight(s.current);
    packet->rowDpi = rastGetImageRowDPI(s.current);
    packet->columnDpi = rastGetImageColumnDPI(s.current);
    packet->format = s.currentFormat;
    return REDIT_OK;
}

namespace {

gExtents PictureExtents(TPicture* picture) {
    gExtents e{};
    if (!picture) return e;
    PackWhite(picture);
    PackBlack(picture);
    rastGetImageBounds(picture, &e.xmin, &e.ymin, &e.xmax, &e.ymax);
    e.xmax = std::min(e.xmax, static_cast<double>(PicWidth(picture) - 1));
    e.ymax = std::min(e.ymax, static_cast<double>(PicHeight(picture) - 1));
    return e;
}

bool IsZero(const gExtents& e) {
    return e.xmin == 0 && e.ymin == 0 && e.xmax == 0 && e.ymax == 0;
}

gExtents Union(const gExtents& a, const gExtents& b) {
    if (IsZero(a)) return b;
    if (IsZero(b)) return a;
    return {std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::max(a.xmax, b.xmax),
            std::max(a.ymax, b.ymax)};
}

}  // namespace

int32_t reditOpBounds(reditBounds* packet) {
    if (!packet) return REDIT_OK;
    reditSession& s = Session();
    packet->image = gExtents{};
    packet->selection = gExtents{};
    if (!s.pickOpen || s.pickCount == 0) {
        packet->image = PictureExtents(s.current);
    } else if (s.entityPick) {
        packet->image = PictureExtents(s.current);
        packet->selection = PictureExtents(s.work1);
    } else if (s.lastPickOp == REDIT_ALL && !s.lastPickUndone) {
        packet->selection = Union(PictureExtents(s.current), PictureExtents(s.selection));
    } else if (s.selectMode == kSelectRemove) {
        packet->image = PictureExtents(s.selection);
        packet->selection = PictureExtents(s.current);
    } else {
        packet->image = PictureExtents(s.current);
        packet->selection = PictureExtents(s.selection);
    }
    return REDIT_OK;
}

int32_t reditOpClose() {
    reditSession& s = Session();
    if (!s.layer) return REDIT_OK;
    reditFreeCurrentLayer();
    return REDIT_OK;
}

namespace {

bool RowInPicture(const reditRow* packet) {
    const reditSession& s = Session();
    return packet && packet->words && s.current && packet->row >= 0 &&
           packet->row < PicHeight(s.current);
}

int32_t RowWordCount(TPicture* picture) {
    return (PicWidth(picture) + 31) / 32;
}

}  // namespace

int32_t reditOpGetRow(const reditRow* packet) {
    if (!RowInPicture(packet)) return REDIT_NO_IMAGE;
    TPicture* current = Session().current;
    const int32_t words = RowWordCount(current);
    std::fill(packet->words, packet->words + words, 0u);
    if (PicWidth(current) > 0)
        GetRowWordsTPicture(current, static_cast<uint32_t>(packet->row), 0, current->width - 1,
                            nullptr, packet->words);
    return REDIT_OK;
}

int32_t reditOpPutRow(const reditRow* packet) {
    if (!RowInPicture(packet)) return REDIT_NO_IMAGE;
    TPicture* current = Session().current;
    const int32_t count = RowWordCount(current);
    if (count == 0) return REDIT_OK;
    const auto row = static_cast<uint32_t>(packet->row);
    // Pixels beyond the width stay white: edge tiles also cover them. The words before the last
    // go in as they are; the last goes in with those pixels cleared.
    const auto whole = static_cast<uint32_t>(count - 1);
    TileWord last = packet->words[whole];
    const int32_t used = PicWidth(current) % 32;
    if (used != 0) last &= RowWordFromValue(~0u << (32 - used));
    if (!PutRowWordsTPicture(current, row, 0, packet->words, whole) ||
        !PutRowWordsTPicture(current, row, whole, &last, 1))
        return REDIT_NO_MEMORY;
    return REDIT_OK;
}

}  // namespace zun::kestrix
