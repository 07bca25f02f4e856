// The tiled bitonal picture, the raster toolkit's one picture type.
//
// A picture of height x width pixels is cut into tiles of 32 x 32 pixels. The tile slots form one
// row-major array of 64-bit values; directory[r] points at the first slot of tile row r. Pixel
// (x, y) lies in the tile of tile column x / 32 and tile row y / 32, at column x % 32 and row
// y % 32 inside it (column x is to the right, row y downwards). A slot holds a marker for a tile
// that is all white (0) or all black (all bits but bit 0), which costs no tile memory, or the
// address of a 128-byte tile from the picture's tile pool. Bit 0 of a slot is the undo saved mark
// and is ignored when the kind is decided.
//
// Each picture owns one private heap holding the record with its directory, the slot array, the
// tile pool's blocks and the undo list; freeing the picture destroys that heap. The edge tiles of
// the last tile column and row also cover pixels beyond width and height.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tile_kernels.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"

namespace zun::kestrix {

using TileSlot = std::uint64_t;

inline constexpr std::uint32_t kTPictureMagic = 0x17ce398d;
inline constexpr TileSlot kSavedMark = 1;
inline constexpr TileSlot kWhiteSlot = 0;
inline constexpr TileSlot kBlackSlot = ~static_cast<TileSlot>(1);  // -2
// A picture must have fewer tiles than this.
inline constexpr std::uint64_t kMaxTileCount = std::uint64_t{1} << 28;

// One record of a picture's undo list.
struct UndoEntry {
    TileSlot* slot;  // the slot this entry saved; null entries are skipped
    TileSlot saved;  // the slot's value when saved, without the saved mark
};

struct TPicture {
    std::uint32_t magic;              // kTPictureMagic once the picture is complete
    std::uint32_t height;             // pixel rows
    std::uint32_t width;              // pixel columns
    std::uint32_t tileColumns;        // ceil(width / 32)
    std::uint32_t tileRows;           // ceil(height / 32)
    std::uint32_t tileCount;          // tileColumns x tileRows
    float columnDpi;                  // resolution along a row
    float rowDpi;                     // resolution down a column
    Pool tilePool;                    // 128-byte tiles; its heap is the picture's own private heap
    std::int32_t undoRecording;       // 1 while undo recording is on
    UndoEntry* undoList;              // tileCount entries, or null without an undo list
    std::uint32_t undoCount;          // entries in use
    std::uint32_t directoryCapacity;  // max(tileRows, tileColumns) entries in directory
    TileSlot* slots;                  // the slot array, tileCount slots
    TileSlot** directory;             // entry r points at the first slot of tile row r
};

// ---- Slot helpers ----

inline TileSlot SlotValue(TileSlot slot) {
    return slot & ~kSavedMark;
}
inline bool SlotIsSaved(TileSlot slot) {
    return (slot & kSavedMark) != 0;
}
inline bool SlotIsWhite(TileSlot slot) {
    return SlotValue(slot) == kWhiteSlot;
}
inline bool SlotIsBlack(TileSlot slot) {
    return SlotValue(slot) == kBlackSlot;
}
inline bool SlotIsTile(TileSlot slot) {
    return !SlotIsWhite(slot) && !SlotIsBlack(slot);
}
inline TileWord* SlotTile(TileSlot slot) {
    return reinterpret_cast<TileWord*>(static_cast<std::uintptr_t>(SlotValue(slot)));
}
inline TileSlot TileSlotOf(const TileWord* tile) {
    return static_cast<TileSlot>(reinterpret_cast<std::uintptr_t>(tile));
}
// The slot of tile column c, tile row r.
inline TileSlot& SlotAt(TPicture* picture, std::uint32_t c, std::uint32_t r) {
    return picture->directory[r][c];
}
inline TileSlot SlotAt(const TPicture* picture, std::uint32_t c, std::uint32_t r) {
    return picture->directory[r][c];
}
// Whether the picture records undo: it has a list and recording is on.
inline bool TPictureRecords(const TPicture* picture) {
    return picture->undoList != nullptr && picture->undoRecording == 1;
}

// ---- Creation and freeing ----

// A new all-white picture; null with error 1 under "AllocTPicture" (also for 2^28 tiles or more).
TPicture* AllocTPicture(std::uint32_t height, std::uint32_t width);
// A new all-white picture with the size and resolutions of `picture`.
TPicture* AllocTPictureLike(const TPicture* picture);
// Destroys the picture's heap; null is ignored.
void FreeTPicture(TPicture* picture);

// ---- Tiles ----

// A tile whose rows are all `fill` (0 white, -1 black); null with error 1 "AllocTPictureTile".
TileWord* AllocTPictureTile(TPicture* picture, std::int32_t fill);
// A raw tile, contents undefined; null without a report.
TileWord* NewTileTPicture(TPicture* picture);
// Gives a tile (saved mark cleared) back to the tile pool.
void FreeTileTPicture(TPicture* picture, TileWord* tile);
// A copy of `source` in the picture's own pool; null with error 1 under "CopyTile".
TileWord* CopyTile(TPicture* picture, const TileWord* source);

// ---- Whole-picture operations ----

// Constant real tiles become markers (keeping saved marks); pixels do not change.
void PackWhiteTPicture(TPicture* picture);
void PackBlackTPicture(TPicture* picture);
// The picture becomes all white; while recording, each non-white slot is saved first.
void ClearTPicture(TPicture* picture);
// A copy with the same size, resolution and pixels, without undo list; null with error 1.
TPicture* CopyTPicture(const TPicture* picture);
// A new picture holding the overlapping tiles (pixels beyond the smaller of the two sizes white);
// the old picture is freed. On failure the old picture comes back unchanged.
TPicture* ResizeTPicture(TPicture* picture, std::int32_t height, std::int32_t width);
// The picture cut down to its non-white tiles, moved to the origin; left and top receive the
// offsets removed. A picture with an undo list comes back untouched with offsets 0. On failure
// the old picture comes back unchanged.
TPicture* TrimTPicture(TPicture* picture, std::int32_t* left, std::int32_t* top);
// The pixel box of the non-white tiles (not clipped to the picture); four zeros when all white.
void TileBoundsTPicture(const TPicture* picture, std::int32_t* x0, std::int32_t* y0,
                        std::int32_t* x1, std::int32_t* y1);
// 1 when every tile is white (packs white tiles first), else 0.
std::int32_t TPictureIsAllWhite(TPicture* picture);
// 1 when every tile is black (packs black tiles first), else 0.
std::int32_t TPictureIsAllBlack(TPicture* picture);
// Points the directory entries at the slot array for the current tileRows and tileColumns
// (the directory has room for either shape, so a transposition can swap them and call this).
void RebuildDirectoryTPicture(TPicture* picture);
// Prints "W = %d, B = %d, G = %d WP= %d, BP=%d, GP=%d\n" and returns tileCount.
std::int32_t PrintTileCensusTPicture(const TPicture* picture);

}  // namespace zun::kestrix
