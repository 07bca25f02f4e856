// Creation, copying, resizing, trimming, packing and freeing of tiled pictures; see tpicture.h.
#include "toolkit/kestrix/picture/tpicture.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "toolkit/kestrix/picture/tile_undo.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

constexpr const char* kAllocName = "AllocTPicture";
constexpr const char* kCopyName = "CopyTPicture";
constexpr const char* kResizeName = "ResizeTPicture";
constexpr const char* kTileName = "AllocTPictureTile";
constexpr const char* kCopyTileName = "CopyTile";

std::uint32_t TileSpan(std::uint32_t pixels) {
    return pixels / 32 + (pixels % 32 != 0 ? 1 : 0);
}

// Copies a slot value (saved mark cleared) into `destination`, copying a tile into its pool.
bool CopySlotInto(TPicture* destination, TileSlot* slot, TileSlot source) {
    const TileSlot value = SlotValue(source);
    if (!SlotIsTile(value)) {
        *slot = value;
        return true;
    }
    TileWord* tile = NewTileTPicture(destination);
    if (tile == nullptr) {
        *slot = kWhiteSlot;
        return false;
    }
    CopyTileWords(SlotTile(value), tile);
    *slot = TileSlotOf(tile);
    return true;
}

// Whitens the pixels at or beyond (keepWidth, keepHeight) in the tile of slot (c, r), making a
// black marker a real tile. False when that tile cannot be had.
bool WhitenBeyond(TPicture* picture, std::uint32_t c, std::uint32_t r, std::uint32_t keepWidth,
                  std::uint32_t keepHeight) {
    const std::uint32_t x0 = 32 * c;
    const std::uint32_t y0 = 32 * r;
    const std::int32_t keepColumns =
        keepWidth >= x0 + 32 ? 32 : static_cast<std::int32_t>(keepWidth > x0 ? keepWidth - x0 : 0);
    const std::int32_t keepRows =
        keepHeight >= y0 + 32 ? 32
                              : static_cast<std::int32_t>(keepHeight > y0 ? keepHeight - y0 : 0);
    if (keepColumns == 32 && keepRows == 32) return true;
    TileSlot& slot = SlotAt(picture, c, r);
    if (SlotIsWhite(slot)) return true;
    if (SlotIsBlack(slot)) {
        TileWord* tile = NewTileTPicture(picture);
        if (tile == nullptr) return false;
        TileFill(tile, kBlackWord);
        slot = TileSlotOf(tile) | (slot & kSavedMark);
    }
    TileWord* tile = SlotTile(slot);
    const TileWord keep = TileSpanMask[keepColumns];  // pixels 0 to keepColumns - 1
    for (std::int32_t i = 0; i < kTileWords; ++i) tile[i] = i < keepRows ? tile[i] & keep : 0;
    return true;
}

// Whitens everything beyond (keepWidth, keepHeight) in the last kept tile column and row.
bool WhitenEdgeTiles(TPicture* picture, std::uint32_t keepWidth, std::uint32_t keepHeight) {
    const std::uint32_t columns = std::min(picture->tileColumns, TileSpan(keepWidth));
    const std::uint32_t rows = std::min(picture->tileRows, TileSpan(keepHeight));
    if (columns == 0 || rows == 0) return true;
    for (std::uint32_t r = 0; r < rows; ++r)
        if (!WhitenBeyond(picture, columns - 1, r, keepWidth, keepHeight)) return false;
    for (std::uint32_t c = 0; c + 1 < columns; ++c)
        if (!WhitenBeyond(picture, c, rows - 1, keepWidth, keepHeight)) return false;
    return true;
}

// Copies the block of slots of `source` starting at tile (c0, r0) into the top left of
// `destination`, as far as both grids reach. False when a tile cannot be had.
bool CopySlotBlock(TPicture* destination, const TPicture* source, std::uint32_t c0,
                   std::uint32_t r0) {
    const std::uint32_t rows = std::min(destination->tileRows, source->tileRows - r0);
    const std::uint32_t columns = std::min(destination->tileColumns, source->tileColumns - c0);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c)
            if (!CopySlotInto(destination, &SlotAt(destination, c, r),
                              SlotAt(source, c0 + c, r0 + r)))
                return false;
    return true;
}

void PackTo(TPicture* picture, TileSlot marker, std::int32_t (*isConstant)(const TileWord*)) {
    for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
        TileSlot& slot = picture->slots[i];
        if (!SlotIsTile(slot) || !isConstant(SlotTile(slot))) continue;
        FreeTileTPicture(picture, SlotTile(slot));
        slot = marker | (slot & kSavedMark);
    }
}

}  // namespace

TPicture* AllocTPicture(std::uint32_t height, std::uint32_t width) {
    const std::uint32_t tileColumns = TileSpan(width);
    const std::uint32_t tileRows = TileSpan(height);
    const std::uint64_t tileCount = static_cast<std::uint64_t>(tileColumns) * tileRows;
    if (tileCount >= kMaxTileCount) {
        FailTool(tool_error::kNoMemory, kAllocName);
        return nullptr;
    }
    HeapHandle heap = HeapCreateChecked(0, kAllocName);
    if (heap == nullptr) return nullptr;
    const std::uint32_t capacity = std::max(tileRows, tileColumns);
    auto* picture = static_cast<TPicture*>(heap->Allocate(sizeof(TPicture)));
    auto** directory = static_cast<TileSlot**>(heap->Allocate(sizeof(TileSlot*) * capacity));
    // Every slot starts white, which is a slot of zero bytes: the slots are taken cleared, and
    // the pages of them that stay white are never written.
    static_assert(kWhiteSlot == 0);
    auto* slots = static_cast<TileSlot*>(heap->AllocateZeroed(tileCount, sizeof(TileSlot)));
    if (picture == nullptr || directory == nullptr || slots == nullptr) {
        HeapDestroyChecked(heap);
        FailTool(tool_error::kNoMemory, kAllocName);
        return nullptr;
    }
    picture->magic = 0;
    picture->height = height;
    picture->width = width;
    picture->tileColumns = tileColumns;
    picture->tileRows = tileRows;
    picture->tileCount = static_cast<std::uint32_t>(tileCount);
    picture->columnDpi = 0.0f;
    picture->rowDpi = 0.0f;
    PoolInit(&picture->tilePool, kTileBytes);
    picture->tilePool.heap = heap;
    picture->undoRecording = 0;
    picture->undoList = nullptr;
    picture->undoCount = 0;
    picture->directoryCapacity = capacity;
    picture->slots = slots;
    picture->directory = directory;
    RebuildDirectoryTPicture(picture);
    picture->magic = kTPictureMagic;
    return picture;
}

TPicture* AllocTPictureLike(const TPicture* picture) {
    TPicture* like = AllocTPicture(picture->height, picture->width);
    if (like != nullptr) {
        like->columnDpi = picture->columnDpi;
        like->rowDpi = picture->rowDpi;
    }
    return like;
}

void FreeTPicture(TPicture* picture) {
    if (picture == nullptr) return;
    HeapHandle heap = picture->tilePool.heap;
    picture->magic = 0;
    HeapDestroyChecked(heap);
}

void RebuildDirectoryTPicture(TPicture* picture) {
    for (std::uint32_t r = 0; r < picture->tileRows; ++r)
        picture->directory[r] = picture->slots + static_cast<std::size_t>(r) * picture->tileColumns;
}

TileWord* AllocTPictureTile(TPicture* picture, std::int32_t fill) {
    TileWord* tile = NewTileTPicture(picture);
    if (tile == nullptr) {
        FailTool(tool_error::kNoMemory, kTileName);
        return nullptr;
    }
    TileFill(tile, static_cast<TileWord>(fill));
    return tile;
}

TileWord* NewTileTPicture(TPicture* picture) {
    return static_cast<TileWord*>(PoolAllocItem(&picture->tilePool));
}

void FreeTileTPicture(TPicture* picture, TileWord* tile) {
    PoolFreeItem(&picture->tilePool, tile);
}

TileWord* CopyTile(TPicture* picture, const TileWord* source) {
    TileWord* tile = NewTileTPicture(picture);
    if (tile == nullptr) {
        FailTool(tool_error::kNoMemory, kCopyTileName);
        return nullptr;
    }
    CopyTileWords(source, tile);
    return tile;
}

void PackWhiteTPicture(TPicture* picture) {
    PackTo(picture, kWhiteSlot, TileIsWhite);
}
void PackBlackTPicture(TPicture* picture) {
    PackTo(picture, kBlackSlot, TileIsBlack);
}

void ClearTPicture(TPicture* picture) {
    if (TPictureRecords(picture)) {
        for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
            TileSlot* slot = &picture->slots[i];
            if (SlotIsWhite(*slot)) continue;
            if (SlotIsSaved(*slot) && SlotIsTile(*slot)) FreeTileTPicture(picture, SlotTile(*slot));
            RecordSlotTPicture(picture, slot);
            *slot = kWhiteSlot | kSavedMark;
        }
        return;
    }
    // A slot already plain white is not written: the pages of a blank picture's slots stay
    // untouched.
    for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
        TileSlot& slot = picture->slots[i];
        if (slot == kWhiteSlot) continue;
        if (SlotIsTile(slot)) FreeTileTPicture(picture, SlotTile(slot));
        slot = kWhiteSlot;
    }
}

TPicture* CopyTPicture(const TPicture* picture) {
    TPicture* copy = AllocTPictureLike(picture);
    if (copy == nullptr) return nullptr;
    for (std::uint32_t i = 0; i < picture->tileCount; ++i)
        if (!CopySlotInto(copy, &copy->slots[i], picture->slots[i])) {
            FailTool(tool_error::kNoMemory, kCopyName);
            FreeTPicture(copy);
            return nullptr;
        }
    return copy;
}

// The new picture takes the slots of the overlap (tiles copied) and the recording state, not the
// history. Pixels of the kept edge tiles beyond the smaller of the two sizes are whitened, so that
// nothing cut off, nor any padding, comes back into view when the picture grows.
TPicture* ResizeTPicture(TPicture* picture, std::int32_t height, std::int32_t width) {
    if (height < 0 || width < 0) {
        FailTool(tool_error::kBadSize, kResizeName);
        return picture;
    }
    TPicture* resized =
        AllocTPicture(static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(width));
    if (resized == nullptr) return picture;
    resized->columnDpi = picture->columnDpi;
    resized->rowDpi = picture->rowDpi;
    if (picture->undoList != nullptr) {
        if (UndoProtectTPicture(resized) == 0) {
            FreeTPicture(resized);
            return picture;
        }
        resized->undoRecording = picture->undoRecording;
    }
    const std::uint32_t keepWidth = std::min(picture->width, resized->width);
    const std::uint32_t keepHeight = std::min(picture->height, resized->height);
    if (!CopySlotBlock(resized, picture, 0, 0) ||
        !WhitenEdgeTiles(resized, keepWidth, keepHeight)) {
        FailTool(tool_error::kNoMemory, kResizeName);
        FreeTPicture(resized);
        return picture;
    }
    FreeTPicture(picture);
    return resized;
}

// The box of non-white tiles is copied to the origin of a new picture of whole tiles; padding of
// the old edge tiles that would come into view is whitened. The old picture is untouched on
// failure.
TPicture* TrimTPicture(TPicture* picture, std::int32_t* left, std::int32_t* top) {
    *left = 0;
    *top = 0;
    if (picture->undoList != nullptr) return picture;
    std::int32_t x0, y0, x1, y1;
    TileBoundsTPicture(picture, &x0, &y0, &x1, &y1);
    bool any = false;
    for (std::uint32_t i = 0; i < picture->tileCount && !any; ++i)
        any = !SlotIsWhite(picture->slots[i]);
    if (!any) return ResizeTPicture(picture, 32, 32);
    const std::uint32_t c0 = static_cast<std::uint32_t>(x0) / 32;
    const std::uint32_t r0 = static_cast<std::uint32_t>(y0) / 32;
    const std::int32_t height = y1 - y0 + 1;
    const std::int32_t width = x1 - x0 + 1;
    TPicture* trimmed =
        AllocTPicture(static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(width));
    if (trimmed == nullptr) return picture;
    trimmed->columnDpi = picture->columnDpi;
    trimmed->rowDpi = picture->rowDpi;
    const std::uint32_t keepWidth = std::min<std::uint32_t>(picture->width - 32 * c0, width);
    const std::uint32_t keepHeight = std::min<std::uint32_t>(picture->height - 32 * r0, height);
    if (!CopySlotBlock(trimmed, picture, c0, r0) ||
        !WhitenEdgeTiles(trimmed, keepWidth, keepHeight)) {
        FailTool(tool_error::kNoMemory, kResizeName);
        FreeTPicture(trimmed);
        return picture;
    }
    *left = x0;
    *top = y0;
    FreeTPicture(picture);
    return trimmed;
}

void TileBoundsTPicture(const TPicture* picture, std::int32_t* x0, std::int32_t* y0,
                        std::int32_t* x1, std::int32_t* y1) {
    std::int64_t cMin = -1, cMax = -1, rMin = -1, rMax = -1;
    for (std::uint32_t r = 0; r < picture->tileRows; ++r)
        for (std::uint32_t c = 0; c < picture->tileColumns; ++c) {
            if (SlotIsWhite(SlotAt(picture, c, r))) continue;
            if (cMin < 0 || c < cMin) cMin = c;
            if (c > cMax) cMax = c;
            if (rMin < 0) rMin = r;
            rMax = r;
        }
    if (cMin < 0) {
        *x0 = *y0 = *x1 = *y1 = 0;
        return;
    }
    *x0 = static_cast<std::int32_t>(cMin * 32);
    *y0 = static_cast<std::int32_t>(rMin * 32);
    *x1 = static_cast<std::int32_t>(cMax * 32 + 31);
    *y1 = static_cast<std::int32_t>(rMax * 32 + 31);
}

std::int32_t TPictureIsAllWhite(TPicture* picture) {
    PackWhiteTPicture(picture);
    for (std::uint32_t i = 0; i < picture->tileCount; ++i)
        if (!SlotIsWhite(picture->slots[i])) return 0;
    return 1;
}

std::int32_t TPictureIsAllBlack(TPicture* picture) {
    PackBlackTPicture(picture);
    for (std::uint32_t i = 0; i < picture->tileCount; ++i)
        if (!SlotIsBlack(picture->slots[i])) return 0;
    return 1;
}

std::int32_t PrintTileCensusTPicture(const TPicture* picture) {
    std::int32_t white = 0, black = 0, tiles = 0, whiteSaved = 0, blackSaved = 0, tilesSaved = 0;
    for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
        const TileSlot slot = picture->slots[i];
        const bool saved = SlotIsSaved(slot);
        if (SlotIsWhite(slot)) {
            ++white;
            whiteSaved += saved;
        } else if (SlotIsBlack(slot)) {
            ++black;
            blackSaved += saved;
        } else {
            ++tiles;
            tilesSaved += saved;
        }
    }
    std::printf("W = %d, B = %d, G = %d WP= %d, BP=%d, GP=%d\n", white, black, tiles, whiteSaved,
                blackSaved, tilesSaved);
    return white + black + tiles;
}

}  // namespace zun::kestrix
