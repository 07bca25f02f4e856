// Boolean operations between pictures and inversion; see booleans.h.
//
// Each two-picture operation is a table from the kinds of A's and B's slots (white marker, black
// marker, real tile) to what happens to A's slot: nothing, a marker, a copy of B's tile (possibly
// inverted), a new black tile with B's tile cleared out of it, or a kernel on A's own tile. The
// tables are applied slot by slot over the overlap of the two grids. Recording follows the undo
// rule: an unsaved slot is recorded once, a tile about to change is first copied, and a tile
// replaced by a marker is left to its undo entry. Every tile a cell needs is taken before anything
// is recorded, so an exhausted pool leaves the slot in hand exactly as it was.
#include "toolkit/kestrix/picture/booleans.h"

#include <algorithm>

#include "toolkit/kestrix/picture/tile_undo.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

enum class Kind { kWhite, kBlack, kTile };

enum class Cell {
    kKeep,           // A's slot unchanged
    kWhite,          // white marker
    kBlack,          // black marker
    kCopyB,          // a copy of B's tile
    kCopyBInverted,  // a copy of B's tile, inverted
    kBlackAndNotB,   // a new black tile AND NOT B's tile
    kKernel,         // the operation's kernel on A's tile (with B's tile, or inverting)
};

using Kernel = void (*)(TileWord* a, const TileWord* b);
using CellTable = Cell[3][3];  // [A's kind][B's kind]

Kind KindOf(TileSlot slot) {
    if (SlotIsWhite(slot)) return Kind::kWhite;
    if (SlotIsBlack(slot)) return Kind::kBlack;
    return Kind::kTile;
}

void InvertKernel(TileWord* a, const TileWord*) {
    TileInvert(a);
}

struct Operation {
    const char* name;
    CellTable cells;
    Kernel tileKernel;   // A tile, B tile
    Kernel blackKernel;  // A tile, B black (kKernel cells only)
};

constexpr Cell K = Cell::kKeep;
const Operation kOr = {
    "TPictureOrTPicture",
    {{K, Cell::kBlack, Cell::kCopyB}, {K, K, K}, {K, Cell::kBlack, Cell::kKernel}},
    TileOr,
    nullptr};
const Operation kAnd = {
    "TPictureAndTPicture",
    {{K, K, K}, {Cell::kWhite, K, Cell::kCopyB}, {Cell::kWhite, K, Cell::kKernel}},
    TileAnd,
    nullptr};
const Operation kXor = {"TPictureXorTPicture",
                        {{K, Cell::kBlack, Cell::kCopyB},
                         {K, Cell::kWhite, Cell::kCopyBInverted},
                         {K, Cell::kKernel, Cell::kKernel}},
                        TileXor,
                        InvertKernel};
const Operation kAndNot = {
    "TPictureAndNotTPicture",
    {{K, K, K}, {K, Cell::kWhite, Cell::kBlackAndNotB}, {K, Cell::kWhite, Cell::kKernel}},
    TileAndNot,
    nullptr};

// Applies one cell to A's slot; false when a tile cannot be had (the slot unchanged).
bool ApplyCell(TPicture* a, TileSlot* slot, Cell cell, const TileWord* bTile, Kernel kernel) {
    if (cell == Cell::kKeep) return true;
    const bool recording = TPictureRecords(a);
    const bool record = recording && !SlotIsSaved(*slot);
    const TileSlot mark = recording ? kSavedMark : 0;
    TileWord* oldTile = SlotIsTile(*slot) ? SlotTile(*slot) : nullptr;

    if (cell == Cell::kKernel && !record) {
        kernel(oldTile, bTile);
        return true;
    }
    TileWord* fresh = nullptr;
    switch (cell) {
        case Cell::kWhite:
        case Cell::kBlack:
            break;
        case Cell::kCopyB:
        case Cell::kCopyBInverted:
            fresh = CopyTile(a, bTile);
            if (fresh == nullptr) return false;
            if (cell == Cell::kCopyBInverted) TileInvert(fresh);
            break;
        case Cell::kBlackAndNotB:
            fresh = AllocTPictureTile(a, -1);
            if (fresh == nullptr) return false;
            TileAndNot(fresh, bTile);
            break;
        case Cell::kKernel:
            fresh = CopyTile(a, oldTile);
            if (fresh == nullptr) return false;
            kernel(fresh, bTile);
            break;
        case Cell::kKeep:
            return true;
    }
    if (record)
        RecordSlotTPicture(a, slot);
    else if (oldTile != nullptr)
        FreeTileTPicture(a, oldTile);
    if (cell == Cell::kWhite)
        *slot = kWhiteSlot | mark;
    else if (cell == Cell::kBlack)
        *slot = kBlackSlot | mark;
    else
        *slot = TileSlotOf(fresh) | mark;
    return true;
}

std::int32_t Combine(const Operation& op, TPicture* a, TPicture* b, std::int32_t emptyB) {
    if (emptyB == kEmptySource && TPictureRecords(b)) {
        FailTool(tool_error::kSourceRecording, op.name);
        return 0;
    }
    const std::uint32_t rows = std::min(a->tileRows, b->tileRows);
    const std::uint32_t columns = std::min(a->tileColumns, b->tileColumns);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c) {
            TileSlot* aSlot = &SlotAt(a, c, r);
            TileSlot& bSlot = SlotAt(b, c, r);
            const Kind bKind = KindOf(bSlot);
            const Cell cell = op.cells[static_cast<int>(KindOf(*aSlot))][static_cast<int>(bKind)];
            const TileWord* bTile = bKind == Kind::kTile ? SlotTile(bSlot) : nullptr;
            const Kernel kernel = bKind == Kind::kTile ? op.tileKernel : op.blackKernel;
            if (!ApplyCell(a, aSlot, cell, bTile, kernel)) return 0;
            // A slot of the source already plain white is not written again: the pages of a
            // source that was mostly blank stay untouched.
            if (emptyB == kEmptySource && bSlot != kWhiteSlot) {
                if (bKind == Kind::kTile) FreeTileTPicture(b, SlotTile(bSlot));
                bSlot = kWhiteSlot;
            }
        }
    return 1;
}

// Inverts one slot in place: markers swap (keeping the mark), a tile is inverted.
void InvertInPlace(TileSlot& slot) {
    if (SlotIsWhite(slot))
        slot = kBlackSlot | (slot & kSavedMark);
    else if (SlotIsBlack(slot))
        slot = kWhiteSlot | (slot & kSavedMark);
    else
        TileInvert(SlotTile(slot));
}

}  // namespace

std::int32_t TPictureOrTPicture(TPicture* a, TPicture* b, std::int32_t emptyB) {
    return Combine(kOr, a, b, emptyB);
}
std::int32_t TPictureAndTPicture(TPicture* a, TPicture* b, std::int32_t emptyB) {
    return Combine(kAnd, a, b, emptyB);
}
std::int32_t TPictureXorTPicture(TPicture* a, TPicture* b, std::int32_t emptyB) {
    return Combine(kXor, a, b, emptyB);
}
std::int32_t TPictureAndNotTPicture(TPicture* a, TPicture* b, std::int32_t emptyB) {
    return Combine(kAndNot, a, b, emptyB);
}

std::int32_t TPictureEqualsTPictureAndTPicture(TPicture* c, const TPicture* a, const TPicture* b) {
    constexpr const char* kName = "TPictureEqualsTPictureAndTPicture";
    if (TPictureRecords(c)) {
        FailTool(tool_error::kSourceRecording, kName);
        return 0;
    }
    const std::uint32_t rows = std::min({a->tileRows, b->tileRows, c->tileRows});
    const std::uint32_t columns = std::min({a->tileColumns, b->tileColumns, c->tileColumns});
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t col = 0; col < columns; ++col) {
            const TileSlot aSlot = SlotAt(a, col, r);
            const TileSlot bSlot = SlotAt(b, col, r);
            if (SlotIsWhite(aSlot) || SlotIsWhite(bSlot)) continue;
            TileSlot& cSlot = SlotAt(c, col, r);
            TileSlot result = kBlackSlot;
            if (SlotIsTile(aSlot) || SlotIsTile(bSlot)) {
                const TileWord* base = SlotIsTile(aSlot) ? SlotTile(aSlot) : SlotTile(bSlot);
                TileWord* tile = CopyTile(c, base);
                if (tile == nullptr) {
                    ClearTPicture(c);
                    return 0;
                }
                if (SlotIsTile(aSlot) && SlotIsTile(bSlot)) TileAnd(tile, SlotTile(bSlot));
                result = TileSlotOf(tile);
            }
            if (SlotIsTile(cSlot)) FreeTileTPicture(c, SlotTile(cSlot));
            cSlot = result;
        }
    return 1;
}

// While recording, each unsaved slot is recorded and gets a fresh inverse, leaving the old tile
// to its entry. One spare tile is taken first: when a fresh tile cannot be had the spare stands
// in, and every slot done so far is inverted back, so the call fails with the pixels as they were.
std::int32_t NotTPicture(TPicture* a) {
    if (!TPictureRecords(a)) {
        for (std::uint32_t i = 0; i < a->tileCount; ++i) InvertInPlace(a->slots[i]);
        return 1;
    }
    TileWord* spare = AllocTPictureTile(a, -1);
    if (spare == nullptr) return 0;
    for (std::uint32_t i = 0; i < a->tileCount; ++i) {
        TileSlot* slot = &a->slots[i];
        if (SlotIsSaved(*slot)) {
            InvertInPlace(*slot);
            continue;
        }
        if (!SlotIsTile(*slot)) {
            RecordSlotTPicture(a, slot);
            *slot = (SlotIsWhite(*slot) ? kBlackSlot : kWhiteSlot) | kSavedMark;
            continue;
        }
        TileWord* old = SlotTile(*slot);
        TileWord* fresh = NewTileTPicture(a);
        const bool failed = fresh == nullptr;
        if (failed) {
            FailTool(tool_error::kNoMemory, "AllocTPictureTile");
            fresh = spare;
        }
        TileFill(fresh, kBlackWord);
        TileAndNot(fresh, old);
        RecordSlotTPicture(a, slot);
        *slot = TileSlotOf(fresh) | kSavedMark;
        if (failed) {
            for (std::uint32_t j = 0; j <= i; ++j) InvertInPlace(a->slots[j]);
            return 0;
        }
    }
    FreeTileTPicture(a, spare);
    return 1;
}

std::int32_t TPictureAndTile(TPicture* a, const TileWord* pattern) {
    for (std::uint32_t i = 0; i < a->tileCount; ++i) {
        TileSlot* slot = &a->slots[i];
        const Kind kind = KindOf(*slot);
        if (kind == Kind::kWhite) continue;
        const Cell cell = kind == Kind::kBlack ? Cell::kCopyB : Cell::kKernel;
        if (!ApplyCell(a, slot, cell, pattern, TileAnd)) return 0;
    }
    return 1;
}

}  // namespace zun::kestrix
