// Mirrors and quarter turns (see mirror.h).
//
// The tile step runs over the slots in order with one scratch tile: each real tile is transformed
// into the scratch tile, which takes its place in the slot, and the old tile becomes the next
// scratch tile. So every slot receives the memory of the previous real slot's tile and the first
// real slot receives the call's own buffer, which is finally copied into the last free tile: the
// picture keeps exactly as many tiles as it had, and none is allocated.
#include "toolkit/kestrix/geometry/mirror.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "toolkit/kestrix/geometry/span_paint.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

uint32_t ReverseBits32(uint32_t v) {
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0f0f0f0fu) | ((v & 0x0f0f0f0fu) << 4);
    v = ((v >> 8) & 0x00ff00ffu) | ((v & 0x00ff00ffu) << 8);
    return (v >> 16) | (v << 16);
}

void RunTileStep(TPicture* picture, MirrorTileStep tileStep) {
    alignas(16) TileWord buffer[kTileWords];
    TileWord* scratch = buffer;
    TileFill(scratch, kWhiteWord);
    TileSlot* firstReal = nullptr;
    for (uint32_t i = 0; i < picture->tileCount; ++i) {
        TileSlot& slot = picture->slots[i];
        if (!SlotIsTile(slot)) continue;
        if (!firstReal) firstReal = &slot;
        TileWord* tile = SlotTile(slot);
        tileStep(tile, scratch);
        slot = TileSlotOf(scratch) | (slot & kSavedMark);
        scratch = tile;
        TileFill(scratch, kWhiteWord);
    }
    if (firstReal) {
        CopyTileWords(buffer, scratch);
        *firstReal = TileSlotOf(scratch) | (*firstReal & kSavedMark);
    }
}

}  // namespace

void TileReverseRows(const TileWord* source, TileWord* destination) {
    for (int32_t i = 0; i < kTileWords; ++i) destination[i] = source[kTileWords - 1 - i];
}

void TileReverseBits(const TileWord* source, TileWord* destination) {
    for (int32_t i = 0; i < kTileWords; ++i) {
        const TileWord w = source[i];
        destination[i] = (w == kWhiteWord || w == kBlackWord)
                             ? w
                             : RowWordFromValue(ReverseBits32(RowWordValue(w)));
    }
}

// The 32 x 32 bit matrix is transposed by exchanging its off-diagonal blocks, halving the block
// size from 16 to 1: five passes of 16 masked word exchanges instead of one test per pixel. Rows
// are taken as big-endian values, so bit 31 of row r is pixel (0, r).
void TileTranspose(const TileWord* source, TileWord* destination) {
    uint32_t a[kTileWords];
    bool white = true;
    for (int32_t i = 0; i < kTileWords; ++i) {
        a[i] = RowWordValue(source[i]);
        white = white && a[i] == 0;
    }
    if (white) return;
    uint32_t m = 0x0000ffffu;
    for (int32_t j = 16; j != 0; j >>= 1, m ^= (m << j)) {
        for (int32_t k = 0; k < kTileWords; k = ((k | j) + 1) & ~j) {
            const uint32_t t = (a[k] ^ (a[k | j] >> j)) & m;
            a[k] ^= t;
            a[k | j] ^= t << j;
        }
    }
    for (int32_t i = 0; i < kTileWords; ++i) destination[i] |= RowWordFromValue(a[i]);
}

int MirrorHorizontalDirectory(TPicture* picture) {
    if (RefuseWhileRecording(picture, "MirrorHorizontalDirectory")) return 0;
    const uint32_t rows = picture->tileRows;
    for (uint32_t i = 0; i < rows / 2; ++i) {
        std::swap_ranges(picture->directory[i], picture->directory[i] + picture->tileColumns,
                         picture->directory[rows - 1 - i]);
    }
    return 1;
}

int MirrorVerticalDirectory(TPicture* picture) {
    if (RefuseWhileRecording(picture, "MirrorVerticalDirectory")) return 0;
    for (uint32_t r = 0; r < picture->tileRows; ++r) {
        std::reverse(picture->directory[r], picture->directory[r] + picture->tileColumns);
    }
    return 1;
}

int MirrorDiagonalDirectory(TPicture* picture) {
    if (RefuseWhileRecording(picture, "MirrorDiagonalDirectory")) return 0;
    TPicture* temporary = AllocTPicture(picture->width, picture->height);
    if (!temporary) return 0;
    temporary->columnDpi = picture->rowDpi;
    temporary->rowDpi = picture->columnDpi;
    for (uint32_t i = 0; i < picture->tileRows; ++i) {
        for (uint32_t j = 0; j < picture->tileColumns; ++j) {
            SlotAt(temporary, i, j) = SlotAt(picture, j, i);
            SlotAt(picture, j, i) = kWhiteSlot;
        }
    }
    picture->magic = temporary->magic;
    picture->height = temporary->height;
    picture->width = temporary->width;
    picture->tileColumns = temporary->tileColumns;
    picture->tileRows = temporary->tileRows;
    picture->tileCount = temporary->tileCount;
    picture->columnDpi = temporary->columnDpi;
    picture->rowDpi = temporary->rowDpi;
    if (picture->tileCount > 0) {
        std::memcpy(picture->slots, temporary->slots, sizeof(TileSlot) * picture->tileCount);
    }
    RebuildDirectoryTPicture(picture);
    FreeTPicture(temporary);
    return 1;
}

int MirrorTPicture(TPicture* picture, MirrorDirectoryStep directoryStep, MirrorTileStep tileStep) {
    if (RefuseWhileRecording(picture, "MirrorTPicture")) return 0;
    if (!directoryStep(picture)) return 0;
    RunTileStep(picture, tileStep);
    return 1;
}

int MirrorHorizontalTPicture(TPicture* picture) {
    if (RefuseWhileRecording(picture, "MirrorHorizontalTPicture")) return 0;
    if (!MirrorTPicture(picture, MirrorHorizontalDirectory, TileReverseRows)) return 0;
    picture->height = picture->tileRows * kTilePixels;
    return 1;
}

int MirrorVerticalTPicture(TPicture* picture) {
    if (RefuseWhileRecording(picture, "MirrorVerticalTPicture")) return 0;
    if (!MirrorTPicture(picture, MirrorVerticalDirectory, TileReverseBits)) return 0;
    picture->width = picture->tileColumns * kTilePixels;
    return 1;
}

int MirrorDiagonalTPicture(TPicture* picture) {
    if (RefuseWhileRecording(picture, "MirrorDiagonalTPicture")) return 0;
    return MirrorTPicture(picture, MirrorDiagonalDirectory, TileTranspose);
}

int Rotate90TPicture(TPicture* picture) {
    if (RefuseWhileRecording(picture, "Rotate90TPicture")) return 0;
    const uint32_t height = picture->height;
    MirrorHorizontalTPicture(picture);
    if (MirrorDiagonalTPicture(picture)) return 1;
    MirrorHorizontalTPicture(picture);
    picture->height = height;
    FailTool(tool_error::kFailed, "Rotate90TPicture");
    return 0;
}

int Rotate180TPicture(TPicture* picture) {
    if (RefuseWhileRecording(picture, "Rotate180TPicture")) return 0;
    MirrorHorizontalTPicture(picture);
    MirrorVerticalTPicture(picture);
    return 1;
}

int Rotate270TPicture(TPicture* picture) {
    if (RefuseWhileRecording(picture, "Rotate270TPicture")) return 0;
    if (!MirrorDiagonalTPicture(picture)) {
        FailTool(tool_error::kFailed, "Rotate270TPicture");
        return 0;
    }
    MirrorHorizontalTPicture(picture);
    return 1;
}

void MirrorDiagonaTPicturePanic(TPicture* picture) {
    if (RefuseWhileRecording(picture, "MirrorDiagonaTPicturePanic")) return;
    std::swap(picture->tileColumns, picture->tileRows);
    std::swap(picture->height, picture->width);
    std::swap(picture->columnDpi, picture->rowDpi);
    RebuildDirectoryTPicture(picture);
}

}  // namespace zun::kestrix
