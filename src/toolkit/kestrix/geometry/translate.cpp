// Translation in place (see translate.h).
//
// One axis at a time, one line of tiles at a time (a tile column for a vertical move, a tile row
// for a horizontal one). A move by d = 32 T + b pixels makes each new tile from the two old tiles
// T and T + 1 places back along the line, the second one's pixels shifted by b and the first one's
// carried in. The line is walked from its far end towards the source (from the last tile when
// moving down or right), so the old tiles still needed lie behind the walk: each new tile is made
// in a local buffer and stored in place of the old tile of its slot, which no later tile needs.
// A tile that comes out constant becomes a marker; two white (or two black, away from the edge)
// sources give a marker at once. Pixels beyond the width and height read as white.
#include "toolkit/kestrix/geometry/translate.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "toolkit/kestrix/geometry/span_paint.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

// The old slots of one line of tiles, and which of their pixels lie inside the picture: the
// words of every tile are masked with `allMask` and of the last tile also with `lastMask`; rows
// from `allRows` on (and on the last tile from `lastRows` on) read as white.
struct TileLine {
    std::vector<TileSlot> old;                               // old slot values, saved mark cleared
    uint32_t allMask = 0xffffffffu, lastMask = 0xffffffffu;  // big-endian values
    int32_t allRows = kTileWords, lastRows = kTileWords;

    bool IsLast(int64_t i) const { return i == static_cast<int64_t>(old.size()) - 1; }
    uint32_t Mask(int64_t i) const { return IsLast(i) ? allMask & lastMask : allMask; }
    int32_t Rows(int64_t i) const { return IsLast(i) ? std::min(allRows, lastRows) : allRows; }
    bool InRange(int64_t i) const { return i >= 0 && i < static_cast<int64_t>(old.size()); }
};

// The 32 row words of old tile i, as big-endian values with the pixels outside the picture
// cleared. False for a white or absent tile (words not written).
bool ReadTile(const TileLine& line, int64_t i, uint32_t* v) {
    if (!line.InRange(i) || SlotIsWhite(line.old[i])) return false;
    const TileWord* tile = SlotIsTile(line.old[i]) ? SlotTile(line.old[i]) : nullptr;
    const int32_t rows = line.Rows(i);
    const uint32_t mask = line.Mask(i);
    for (int32_t r = 0; r < kTileWords; ++r) {
        const uint32_t word = tile ? RowWordValue(tile[r]) : 0xffffffffu;
        v[r] = r < rows ? word & mask : 0;
    }
    return true;
}

// Whether old tile i is a black marker lying wholly inside the picture.
bool CleanBlack(const TileLine& line, int64_t i) {
    return line.InRange(i) && SlotIsBlack(line.old[i]) && line.Mask(i) == 0xffffffffu &&
           line.Rows(i) == kTileWords;
}

// New tile j of the line for a move of `whole` tiles and `bits` pixels (forward: down or right).
void Combine(const uint32_t* near, bool hasNear, const uint32_t* far, bool hasFar, int32_t bits,
             bool vertical, bool forward, uint32_t* out) {
    for (int32_t r = 0; r < kTileWords; ++r) {
        if (vertical) {
            // Forward: rows r >= bits come from the near tile's row r - bits, the others from the
            // far tile's row r - bits + 32. Backward mirrors it.
            uint32_t word = 0;
            if (forward) {
                if (r >= bits) {
                    if (hasNear) word = near[r - bits];
                } else if (hasFar) {
                    word = far[r - bits + kTileWords];
                }
            } else {
                if (r + bits < kTileWords) {
                    if (hasNear) word = near[r + bits];
                } else if (hasFar) {
                    word = far[r + bits - kTileWords];
                }
            }
            out[r] = word;
        } else {
            const uint32_t n = hasNear ? near[r] : 0;
            const uint32_t f = hasFar ? far[r] : 0;
            if (bits == 0) {
                out[r] = n;
            } else if (forward) {
                out[r] = (n >> bits) | (f << (kTilePixels - bits));
            } else {
                out[r] = (n << bits) | (f >> (kTilePixels - bits));
            }
        }
    }
}

// Moves one line of tiles by `distance` pixels (signed). `slotAt(i)` is the slot of tile i.
template <typename SlotAt>
bool MoveLine(TPicture* picture, TileLine& line, SlotAt slotAt, int64_t distance, bool vertical) {
    const int64_t count = static_cast<int64_t>(line.old.size());
    const bool forward = distance > 0;
    const int64_t magnitude = std::llabs(distance);
    const int64_t whole = magnitude / kTilePixels;
    const int32_t bits = static_cast<int32_t>(magnitude % kTilePixels);
    uint32_t near[kTileWords], far[kTileWords], out[kTileWords];
    for (int64_t step = 0; step < count; ++step) {
        const int64_t j = forward ? count - 1 - step : step;
        // The source tiles: `near` holds most of the new tile's pixels, `far` the carried part.
        const int64_t nearIndex = forward ? j - whole : j + whole;
        const int64_t farIndex = forward ? nearIndex - 1 : nearIndex + 1;
        const bool farUsed = bits != 0;
        TileSlot* slot = slotAt(j);
        const TileSlot saved = *slot & kSavedMark;
        TileSlot value;
        const bool nearWhite =
            nearIndex < 0 || nearIndex >= count || SlotIsWhite(line.old[nearIndex]);
        const bool farWhite =
            !farUsed || farIndex < 0 || farIndex >= count || SlotIsWhite(line.old[farIndex]);
        if (nearWhite && farWhite) {
            value = kWhiteSlot;
        } else if (CleanBlack(line, nearIndex) && (!farUsed || CleanBlack(line, farIndex))) {
            value = kBlackSlot;
        } else {
            const bool hasNear = ReadTile(line, nearIndex, near);
            const bool hasFar = farUsed && ReadTile(line, farIndex, far);
            Combine(near, hasNear, far, hasFar, bits, vertical, forward, out);
            bool white = true, black = true;
            for (int32_t r = 0; r < kTileWords; ++r) {
                white = white && out[r] == 0;
                black = black && out[r] == 0xffffffffu;
            }
            if (white) {
                value = kWhiteSlot;
            } else if (black) {
                value = kBlackSlot;
            } else {
                // The old tile of this slot is needed by no later tile of the walk.
                TileWord* tile = SlotIsTile(line.old[j]) ? SlotTile(line.old[j]) : nullptr;
                if (tile) line.old[j] = kWhiteSlot;
                if (!tile) tile = NewTileTPicture(picture);
                if (!tile) return false;
                for (int32_t r = 0; r < kTileWords; ++r) tile[r] = RowWordFromValue(out[r]);
                *slot = TileSlotOf(tile) | saved;
                continue;
            }
        }
        if (SlotIsTile(line.old[j])) {
            FreeTileTPicture(picture, SlotTile(line.old[j]));
            line.old[j] = kWhiteSlot;
        }
        *slot = value | saved;
    }
    return true;
}

// The pixels of the last tile column inside the picture, and the rows of the last tile row.
uint32_t LastColumnMask(const TPicture* picture) {
    const uint32_t used = picture->width % kTilePixels;
    return used == 0 ? 0xffffffffu : ~(0xffffffffu >> used);
}

int32_t LastTileRows(const TPicture* picture) {
    return static_cast<int32_t>(picture->height - (picture->tileRows - 1) * kTilePixels);
}

bool MoveVertically(TPicture* picture, int64_t dy) {
    TileLine line;
    line.old.resize(picture->tileRows);
    line.lastRows = LastTileRows(picture);
    for (uint32_t c = 0; c < picture->tileColumns; ++c) {
        for (uint32_t r = 0; r < picture->tileRows; ++r) {
            line.old[r] = SlotValue(SlotAt(picture, c, r));
        }
        line.allMask = c == picture->tileColumns - 1 ? LastColumnMask(picture) : 0xffffffffu;
        auto slotAt = [picture, c](int64_t i) {
            return &SlotAt(picture, c, static_cast<uint32_t>(i));
        };
        if (!MoveLine(picture, line, slotAt, dy, true)) return false;
    }
    return true;
}

bool MoveHorizontally(TPicture* picture, int64_t dx) {
    TileLine line;
    line.old.resize(picture->tileColumns);
    line.lastMask = LastColumnMask(picture);
    for (uint32_t r = 0; r < picture->tileRows; ++r) {
        for (uint32_t c = 0; c < picture->tileColumns; ++c) {
            line.old[c] = SlotValue(SlotAt(picture, c, r));
        }
        line.allRows = r == picture->tileRows - 1 ? LastTileRows(picture) : kTileWords;
        auto slotAt = [picture, r](int64_t i) {
            return &SlotAt(picture, static_cast<uint32_t>(i), r);
        };
        if (!MoveLine(picture, line, slotAt, dx, false)) return false;
    }
    return true;
}

}  // namespace

int TranslateTPicture(TPicture* picture, int32_t dx, int32_t dy) {
    if (RefuseWhileRecording(picture, "TranslateLeftTPicture")) return 0;
    if (dx == 0 && dy == 0) return 1;
    if (std::llabs(dx) >= picture->width || std::llabs(dy) >= picture->height) {
        ClearTPicture(picture);
        return 1;
    }
    const bool horizontalFirst = std::llabs(dx) >= std::llabs(dy);
    bool ok = true;
    if (horizontalFirst) {
        ok = (dx == 0 || MoveHorizontally(picture, dx)) && (dy == 0 || MoveVertically(picture, dy));
    } else {
        ok = (dy == 0 || MoveVertically(picture, dy)) && (dx == 0 || MoveHorizontally(picture, dx));
    }
    if (!ok) {
        FailTool(tool_error::kNoMemory, "TranslateTPicture");
        return 0;
    }
    return 1;
}

}  // namespace zun::kestrix
