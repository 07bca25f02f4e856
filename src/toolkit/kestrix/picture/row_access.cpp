// Row access to tiled pictures: painting runs, spans and words, and reading runs and words.
//
// Everything works a word (one tile column of one row) at a time. A marker slot is read as a word
// of zeros or ones without touching tile memory; a writer creates a tile only where a marker must
// become mixed. Mixed words are decoded into runs by counting leading zeros of the word's
// big-endian value (pixel 0 in bit 31), one step per colour change rather than per pixel.
#include "toolkit/kestrix/picture/row_access.h"

#include <algorithm>
#include <cstring>

#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

// The row word of tile column c of a row inside the grid, markers read as constants.
TileWord RowWordAt(const TPicture* picture, std::uint32_t c, std::uint32_t row) {
    const TileSlot slot = SlotAt(picture, c, row / 32);
    if (SlotIsWhite(slot)) return kWhiteWord;
    if (SlotIsBlack(slot)) return kBlackWord;
    return SlotTile(slot)[row % 32];
}

// Turns the marker slot of tile column c into a tile of the marker's colour, keeping the saved
// mark. Null when no tile can be had (error 1 reported).
TileWord* MakeTileOf(TPicture* picture, TileSlot& slot) {
    if (SlotIsTile(slot)) return SlotTile(slot);
    TileWord* tile = AllocTPictureTile(picture, SlotIsBlack(slot) ? -1 : 0);
    if (tile == nullptr) return nullptr;
    slot = TileSlotOf(tile) | (slot & kSavedMark);
    return tile;
}

// Paints `mask` black or white into one row word; false when a tile cannot be had.
bool PaintWord(TPicture* picture, std::uint32_t c, std::uint32_t row, TileWord mask, bool black) {
    TileSlot& slot = SlotAt(picture, c, row / 32);
    if (black ? SlotIsBlack(slot) : SlotIsWhite(slot)) return true;
    TileWord* tile = MakeTileOf(picture, slot);
    if (tile == nullptr) return false;
    if (black)
        tile[row % 32] |= mask;
    else
        tile[row % 32] &= ~mask;
    return true;
}

// Paints columns [s, e) of a row inside the grid.
bool PaintSpan(TPicture* picture, std::uint32_t row, std::uint32_t s, std::uint32_t e, bool black) {
    if (s >= e) return true;
    const std::uint32_t first = s / 32;
    const std::uint32_t last = (e - 1) / 32;
    if (first == last) return PaintWord(picture, first, row, SpanSetMask(s % 32, e - s), black);
    if (!PaintWord(picture, first, row, TileTailMask[s % 32], black)) return false;
    for (std::uint32_t c = first + 1; c < last; ++c)
        if (!PaintWord(picture, c, row, kBlackWord, black)) return false;
    return PaintWord(picture, last, row, ~TileTailMask[(e - 1) % 32 + 1], black);
}

std::uint32_t GridWidth(const TPicture* picture) {
    return 32 * picture->tileColumns;
}
std::uint32_t GridHeight(const TPicture* picture) {
    return 32 * picture->tileRows;
}

}  // namespace

std::int32_t PutRowRunsTPicture(TPicture* picture, std::uint32_t row, const std::int32_t* runs,
                                std::int32_t colour) {
    if (row >= picture->height) return 1;
    const bool black = colour == kBlack;
    for (; runs[0] != kSlineEnd; runs += 2) {
        const std::int64_t s = std::max<std::int32_t>(runs[0], 0);
        if (s >= picture->width) break;
        const std::int64_t e = std::min<std::int64_t>(runs[1], picture->width);
        if (e <= s) continue;
        if (!PaintSpan(picture, row, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(e),
                       black))
            return 0;
    }
    return 1;
}

std::int32_t PutColumnRunsTPicture(TPicture* picture, std::uint32_t column,
                                   const std::int32_t* runs, std::int32_t colour) {
    if (colour != kWhite && colour != kBlack) return 1;
    if (column >= GridWidth(picture)) return 1;
    const bool black = colour == kBlack;
    const TileWord mask = TilePixelMask[column % 32];
    for (; runs[0] != kSlineEnd; runs += 2) {
        const std::uint32_t s = static_cast<std::uint32_t>(std::max<std::int32_t>(runs[0], 0));
        const std::uint32_t e = std::min(
            static_cast<std::uint32_t>(std::max<std::int32_t>(runs[1], 0)), GridHeight(picture));
        for (std::uint32_t y = s; y < e;) {
            TileSlot& slot = SlotAt(picture, column / 32, y / 32);
            const std::uint32_t tileEnd = std::min(e, (y / 32 + 1) * 32);
            if (!(black ? SlotIsBlack(slot) : SlotIsWhite(slot))) {
                TileWord* tile = MakeTileOf(picture, slot);
                if (tile == nullptr) return 0;
                for (std::uint32_t r = y; r < tileEnd; ++r) {
                    if (black)
                        tile[r % 32] |= mask;
                    else
                        tile[r % 32] &= ~mask;
                }
            }
            y = tileEnd;
        }
    }
    return 1;
}

std::int32_t PutRowSpanTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                                std::uint32_t last, std::int32_t colour) {
    if (row >= GridHeight(picture) || first > last || first >= GridWidth(picture)) return 1;
    last = std::min(last, GridWidth(picture) - 1);
    return PaintSpan(picture, row, first, last + 1, colour == kBlack) ? 1 : 0;
}

std::int32_t PutRowWordsTPicture(TPicture* picture, std::uint32_t row,
                                 std::uint32_t firstTileColumn, const TileWord* words,
                                 std::uint32_t count) {
    if (row >= GridHeight(picture) || firstTileColumn >= picture->tileColumns) return 1;
    count = std::min(count, picture->tileColumns - firstTileColumn);
    // The slots of one tile row lie side by side; a marker that already reads as the word is
    // left as it is.
    TileSlot* const slots = &SlotAt(picture, firstTileColumn, row / 32);
    const auto put = [&](std::uint32_t i) {
        const TileWord word = words[i];
        const TileSlot value = SlotValue(slots[i]);
        if (value == kWhiteSlot ? word == kWhiteWord : value == kBlackSlot && word == kBlackWord)
            return true;
        TileWord* tile = MakeTileOf(picture, slots[i]);
        if (tile == nullptr) return false;
        tile[row % 32] = word;
        return true;
    };
    // Most of a scanned row is white over white markers: the words go two at a time, and a pair
    // of white words over white markers is passed with one test.
    std::uint32_t i = 0;
    for (; i + 1 < count; i += 2) {
        std::uint64_t pair;
        std::memcpy(&pair, words + i, sizeof pair);
        if ((pair | SlotValue(slots[i] | slots[i + 1])) == 0) continue;
        if (!put(i) || !put(i + 1)) return 0;
    }
    if (i < count && !put(i)) return 0;
    return 1;
}

std::int32_t OrRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t firstTileColumn,
                                const TileWord* words, std::uint32_t count) {
    if (row >= GridHeight(picture) || firstTileColumn >= picture->tileColumns) return 1;
    count = std::min(count, picture->tileColumns - firstTileColumn);
    for (std::uint32_t i = 0; i < count; ++i) {
        const TileWord word = words[i];
        if (word == kWhiteWord) continue;
        TileSlot& slot = SlotAt(picture, firstTileColumn + i, row / 32);
        if (SlotIsBlack(slot)) continue;
        TileWord* tile = MakeTileOf(picture, slot);
        if (tile == nullptr) return 0;
        tile[row % 32] |= word;
    }
    return 1;
}

// The row is read two tile columns at a time, as one 64-bit value (the first column in the top
// half), so that a pair of words takes one step of the edge search; past the last column the
// value is white, whose edge there is the one the run still open would end with anyway.
void GetRowRunsTPicture(const TPicture* picture, std::uint32_t row, std::int32_t* out,
                        std::uint32_t x0, std::uint32_t x1, std::int32_t** last) {
    std::int32_t* const begin = out;
    if (picture->tileColumns != 0) x1 = std::min(x1, GridWidth(picture) - 1);
    if (x0 <= x1 && row < GridHeight(picture) && picture->tileColumns != 0) {
        bool open = false;
        const std::uint32_t firstColumn = x0 / 32;
        const std::uint32_t lastColumn = x1 / 32;
        const TileSlot* slots = picture->directory[row / 32];
        const auto valueAt = [&](std::uint32_t c) -> std::uint64_t {
            if (c > lastColumn) return 0;
            const TileSlot slot = slots[c];
            std::uint32_t value = SlotIsWhite(slot)   ? 0u
                                  : SlotIsBlack(slot) ? 0xffffffffu
                                                      : RowWordValue(SlotTile(slot)[row % 32]);
            if (c == firstColumn) value &= FromPixel(x0 % 32);
            if (c == lastColumn) value &= ~FromPixel(x1 % 32 + 1);
            return value;
        };
        for (std::uint32_t c = firstColumn; c <= lastColumn; c += 2) {
            const std::uint64_t value = valueAt(c) << 32 | valueAt(c + 1);
            // Most words of a page are of one colour: they end or start a run at most.
            if (value == 0u || value == ~std::uint64_t{0}) {
                if (open != (value != 0u)) *out++ = static_cast<std::int32_t>(32 * c);
                open = value != 0u;
                continue;
            }
            out = AppendWordRunEdges(value, static_cast<std::int32_t>(32 * c), open, out);
        }
        if (open) *out++ = static_cast<std::int32_t>(x1 + 1);
    }
    if (last != nullptr) *last = out != begin ? out - 1 : out + 1;
    out[0] = kSlineEnd;
    out[1] = kSlineEnd;
}

void GetRowWordsTPicture(const TPicture* picture, std::uint32_t row, std::uint32_t x0,
                         std::uint32_t x1, WordOffset* offsets, TileWord* words) {
    if (picture->tileColumns != 0) x1 = std::min(x1, GridWidth(picture) - 1);
    if (x0 > x1 || row >= GridHeight(picture) || picture->tileColumns == 0) {
        if (offsets != nullptr) *offsets = kWordOffsetEnd;
        return;
    }
    const std::uint32_t first = x0 / 32;
    const std::uint32_t count = x1 / 32 - first + 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const TileSlot slot = SlotAt(picture, first + i, row / 32);
        if (SlotIsWhite(slot)) continue;
        words[i] = SlotIsBlack(slot) ? kBlackWord : SlotTile(slot)[row % 32];
        if (offsets != nullptr) *offsets++ = static_cast<WordOffset>(4 * i);
    }
    if (offsets != nullptr) *offsets = kWordOffsetEnd;
    words[0] &= TileTailMask[x0 % 32];
    words[count - 1] &= ~TileTailMask[x1 % 32 + 1];
}

void OrRowBandWordsTPicture(const TPicture* picture, std::uint32_t firstRow, std::uint32_t lastRow,
                            std::uint32_t x0, std::uint32_t x1, WordOffset* offsets,
                            TileWord* words) {
    if (picture->tileColumns != 0) {
        x1 = std::min(x1, GridWidth(picture) - 1);
        lastRow = std::min(lastRow, GridHeight(picture) - 1);
    }
    if (x0 > x1 || firstRow > lastRow || picture->tileColumns == 0) {
        if (offsets != nullptr) *offsets = kWordOffsetEnd;
        return;
    }
    const std::uint32_t first = x0 / 32;
    const std::uint32_t count = x1 / 32 - first + 1;
    const bool oneTileRow = firstRow / 32 == lastRow / 32;
    for (std::uint32_t tileRow = firstRow / 32; tileRow <= lastRow / 32; ++tileRow) {
        const std::uint32_t r0 = std::max(firstRow, 32 * tileRow) % 32;
        const std::uint32_t r1 = std::min(lastRow, 32 * tileRow + 31) % 32;
        for (std::uint32_t i = 0; i < count; ++i) {
            const TileSlot slot = SlotAt(picture, first + i, tileRow);
            if (SlotIsWhite(slot)) continue;
            const bool wasZero = words[i] == kWhiteWord;
            if (SlotIsBlack(slot)) {
                words[i] = kBlackWord;
            } else {
                const TileWord* tile = SlotTile(slot);
                for (std::uint32_t r = r0; r <= r1 && words[i] != kBlackWord; ++r)
                    words[i] |= tile[r];
            }
            if (oneTileRow && wasZero && offsets != nullptr)
                *offsets++ = static_cast<WordOffset>(4 * i);
        }
    }
    if (!oneTileRow && offsets != nullptr)
        for (std::uint32_t i = 0; i < count; ++i)
            if (words[i] != kWhiteWord) *offsets++ = static_cast<WordOffset>(4 * i);
    if (offsets != nullptr) *offsets = kWordOffsetEnd;
    words[0] &= TileTailMask[x0 % 32];
    words[count - 1] &= ~TileTailMask[x1 % 32 + 1];
}

void ListNonZeroWords(const TileWord* words, WordOffset* offsets, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        if (words[i] != kWhiteWord) *offsets++ = static_cast<WordOffset>(4 * i);
    *offsets = kWordOffsetEnd;
}

void GetRowWordsShiftedTPicture(const TPicture* picture, std::uint32_t row, std::uint32_t x0,
                                std::uint32_t x1, WordOffset* offsets, TileWord* words,
                                std::int32_t shift) {
    if (shift < 0)
        GetRowWordsShiftLeftTPicture(picture, row, x0, x1, offsets, words,
                                     static_cast<std::uint32_t>(-shift));
    else if (shift == 0)
        GetRowWordsTPicture(picture, row, x0, x1, offsets, words);
    else
        GetRowWordsShiftRightTPicture(picture, row, x0, x1, offsets, words,
                                      static_cast<std::uint32_t>(shift));
}

// Each source word (masked to x0..x1) gives its pixels n to 31 to its own output word and its
// pixels 0 to n - 1 to the right end of the word before.
void GetRowWordsShiftLeftTPicture(const TPicture* picture, std::uint32_t row, std::uint32_t x0,
                                  std::uint32_t x1, WordOffset* offsets, TileWord* words,
                                  std::uint32_t n) {
    const std::uint32_t first = x0 / 32;
    const std::uint32_t outCount = (x1 - n) / 32 - first + 1;
    std::fill(words, words + outCount, kWhiteWord);
    const bool inside = row < GridHeight(picture);
    for (std::uint32_t c = first; c <= x1 / 32 && inside && c < picture->tileColumns; ++c) {
        std::uint32_t value = RowWordValue(RowWordAt(picture, c, row));
        if (c == first) value &= FromPixel(x0 % 32);
        if (c == x1 / 32) value &= ~FromPixel(x1 % 32 + 1);
        if (value == 0) continue;
        const std::uint32_t i = c - first;
        if (i < outCount) words[i] |= RowWordFromValue(value << n);
        if (i >= 1) words[i - 1] |= RowWordFromValue(value >> (32 - n));
    }
    if (offsets != nullptr) ListNonZeroWords(words, offsets, outCount);
}

// Each source word gives its pixels 0 to 31 - n to its own output word and its last n pixels to
// the start of the word after.
void GetRowWordsShiftRightTPicture(const TPicture* picture, std::uint32_t row, std::uint32_t x0,
                                   std::uint32_t x1, WordOffset* offsets, TileWord* words,
                                   std::uint32_t n) {
    const std::uint32_t first = x0 / 32;
    const std::uint32_t outCount = (x1 + n) / 32 - first + 1;
    std::fill(words, words + outCount, kWhiteWord);
    const bool inside = row < GridHeight(picture);
    for (std::uint32_t c = first; c <= x1 / 32 && inside && c < picture->tileColumns; ++c) {
        std::uint32_t value = RowWordValue(RowWordAt(picture, c, row));
        if (c == first) value &= FromPixel(x0 % 32);
        if (c == x1 / 32) value &= ~FromPixel(x1 % 32 + 1);
        if (value == 0) continue;
        const std::uint32_t i = c - first;
        words[i] |= RowWordFromValue(value >> n);
        if (i + 1 < outCount) words[i + 1] |= RowWordFromValue(value << (32 - n));
    }
    if (offsets != nullptr) ListNonZeroWords(words, offsets, outCount);
}

const TileWord* OrMaskedRowWordsTPicture(const TPicture* picture, std::uint32_t row,
                                         std::uint32_t firstTileColumn, const TileWord* masks,
                                         TileWord* out) {
    for (; *masks != kWhiteWord; ++masks, ++out, ++firstTileColumn)
        OrMaskedRowWordTPicture(picture, row, firstTileColumn, *masks, out);
    return masks;
}

void OrMaskedRowWordTPicture(const TPicture* picture, std::uint32_t row, std::uint32_t tileColumn,
                             TileWord mask, TileWord* out) {
    if (row >= GridHeight(picture) || tileColumn >= picture->tileColumns) return;
    *out |= mask & RowWordAt(picture, tileColumn, row);
}

std::int32_t FindClosestBlackPixelTPicture(const TPicture* picture, std::int32_t x, std::int32_t y,
                                           std::int32_t* bestX, std::int32_t* bestY) {
    std::int32_t* runs = alloc_sline(static_cast<std::int32_t>(picture->width));
    if (runs == nullptr) return 0;
    constexpr std::int64_t kNoBest = 2147483647;
    std::int64_t best = kNoBest;
    std::int32_t foundX = 0, foundY = 0;
    for (std::uint32_t r = 0; r < picture->height && picture->width != 0; ++r) {
        GetRowRunsTPicture(picture, r, runs, 0, picture->width - 1, nullptr);
        FindClosestBlackPixelInRow(x, y, static_cast<std::int32_t>(r), runs, &foundX, &foundY,
                                   &best);
    }
    free_sline(runs);
    if (best == kNoBest) return 0;
    *bestX = foundX;
    *bestY = foundY;
    return 1;
}

void FindClosestBlackPixelInRow(std::int32_t x, std::int32_t y, std::int32_t row,
                                const std::int32_t* runs, std::int32_t* bestX, std::int32_t* bestY,
                                std::int64_t* best) {
    const std::int64_t dy = static_cast<std::int64_t>(row) - y;
    const std::int64_t dy2 = dy * dy;
    auto take = [&](std::int32_t cx, std::int64_t d2) {
        if (d2 >= *best) return false;
        *best = d2;
        *bestX = cx;
        *bestY = row;
        return true;
    };
    for (; runs[0] != kSlineEnd; runs += 2) {
        const std::int32_t s = runs[0];
        const std::int32_t e = runs[1];
        if (s >= x) {
            const std::int64_t dx = static_cast<std::int64_t>(s) - x;
            take(s, dx * dx + dy2);
            break;  // later runs lie further right
        }
        if (e - 1 <= x) {
            const std::int64_t dx = static_cast<std::int64_t>(e - 1) - x;
            take(e - 1, dx * dx + dy2);
        } else {
            take(x, dy2);
        }
    }
}

std::int32_t PixelIsWhiteTPicture(const TPicture* picture, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= picture->width ||
        static_cast<std::uint32_t>(y) >= picture->height)
        return 1;
    const TileWord word =
        RowWordAt(picture, static_cast<std::uint32_t>(x) / 32, static_cast<std::uint32_t>(y));
    return (word & TilePixelMask[x % 32]) != 0 ? 0 : 1;
}

}  // namespace zun::kestrix
