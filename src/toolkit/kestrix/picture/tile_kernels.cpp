// Tile kernels, mask tables and byte scale tables; see tile_kernels.h.
#include "toolkit/kestrix/picture/tile_kernels.h"

#include <cmath>
#include <cstring>

namespace zun::kestrix {

namespace {

// The big-endian value of pixels s to s + l - 1 (l from 0 to 32 - s).
constexpr std::uint32_t SpanValue(std::int32_t s, std::int32_t l) {
    if (l <= 0) return 0;
    const std::uint32_t ones = l >= 32 ? 0xffffffffu : (std::uint32_t{1} << l) - 1;
    return ones << (32 - s - l);
}

struct MaskTables {
    TileWord tail[33];
    TileWord pixel[32];
    TileWord span[kTileSpanMaskEntries];
    std::uint8_t reverse[256];
};

constexpr MaskTables BuildMaskTables() {
    MaskTables t{};
    for (std::int32_t e = 0; e <= 32; ++e) t.tail[e] = RowWordFromValue(SpanValue(e, 32 - e));
    for (std::int32_t e = 0; e < 32; ++e) t.pixel[e] = RowWordFromValue(SpanValue(e, 1));
    bool known[kTileSpanMaskEntries] = {};
    t.span[0] = 0;
    known[0] = true;
    for (std::int32_t s = 0; s < 32; ++s)
        for (std::int32_t l = 1; l <= 32 - s; ++l) {
            t.span[32 * s + l] = RowWordFromValue(SpanValue(s, l));
            known[32 * s + l] = true;
        }
    for (std::int32_t i = 0; i < kTileSpanMaskEntries; ++i)
        if (known[i] && !known[1057 - i]) {
            t.span[1057 - i] = ~t.span[i];
            known[1057 - i] = true;
        }
    for (std::int32_t v = 0; v < 256; ++v) {
        std::uint8_t r = 0;
        for (std::int32_t b = 0; b < 8; ++b)
            if (v & (1 << b)) r = static_cast<std::uint8_t>(r | (0x80 >> b));
        t.reverse[v] = r;
    }
    return t;
}

constexpr MaskTables kMasks = BuildMaskTables();

struct ScaleState {
    ByteScaleTables tables{};
};

ScaleState& Scale() {
    static ScaleState state;
    return state;
}

}  // namespace

const TileWord (&TileTailMask)[33] = kMasks.tail;
const TileWord (&TilePixelMask)[32] = kMasks.pixel;
const TileWord (&TileSpanMask)[kTileSpanMaskEntries] = kMasks.span;
const std::uint8_t (&BitReverseByte)[256] = kMasks.reverse;

void TileFill(TileWord* tile, TileWord value) {
    for (std::int32_t i = 0; i < kTileWords; ++i) tile[i] = value;
}

void CopyTileWords(const TileWord* source, TileWord* destination) {
    std::memcpy(destination, source, kTileBytes);
}

void TileShiftBitsLeft(TileWord* tile, std::int32_t n) {
    if (n <= 0 || n > 31) return;
    const TileWord black = TileSpanMask[32 - n];
    for (std::int32_t i = 0; i < kTileWords; ++i) {
        const TileWord w = tile[i];
        if (w == kWhiteWord) continue;
        tile[i] = w == kBlackWord ? black : RowWordFromValue(RowWordValue(w) << n);
    }
}

void TileShiftBitsRight(TileWord* tile, std::int32_t n) {
    if (n <= 0 || n > 31) return;
    const TileWord black = TileSpanMask[32 * n + 32 - n];
    for (std::int32_t i = 0; i < kTileWords; ++i) {
        const TileWord w = tile[i];
        if (w == kWhiteWord) continue;
        tile[i] = w == kBlackWord ? black : RowWordFromValue(RowWordValue(w) >> n);
    }
}

void TileShiftRowsUp(TileWord* tile, std::int32_t n) {
    if (n <= 0 || n > kTileWords) return;
    std::memmove(tile, tile + n, sizeof(TileWord) * (kTileWords - n));
    std::memset(tile + kTileWords - n, 0, sizeof(TileWord) * n);
}

void TileShiftRowsDown(TileWord* tile, std::int32_t n) {
    if (n <= 0 || n > kTileWords) return;
    std::memmove(tile + n, tile, sizeof(TileWord) * (kTileWords - n));
    std::memset(tile, 0, sizeof(TileWord) * n);
}

void TileInvert(TileWord* tile) {
    for (std::int32_t i = 0; i < kTileWords; ++i) tile[i] = ~tile[i];
}

void TileOrSpan(TileWord* tile, std::int32_t s, std::int32_t l, std::int32_t firstRow,
                std::int32_t rowCount) {
    if (rowCount <= 0 || rowCount > kTileWords) return;
    const TileWord mask = SpanSetMask(s, l);
    for (std::int32_t i = firstRow; i < firstRow + rowCount; ++i) tile[i] |= mask;
}

void TileAndSpan(TileWord* tile, std::int32_t s, std::int32_t l, std::int32_t firstRow,
                 std::int32_t rowCount) {
    if (rowCount <= 0 || rowCount > kTileWords) return;
    const TileWord mask = SpanClearMask(s, l);
    for (std::int32_t i = firstRow; i < firstRow + rowCount; ++i) tile[i] &= mask;
}

void TileOr(TileWord* destination, const TileWord* source) {
    for (std::int32_t i = 0; i < kTileWords; ++i) destination[i] |= source[i];
}

void TileXor(TileWord* destination, const TileWord* source) {
    for (std::int32_t i = 0; i < kTileWords; ++i) destination[i] ^= source[i];
}

void TileAnd(TileWord* destination, const TileWord* source) {
    for (std::int32_t i = 0; i < kTileWords; ++i) destination[i] &= source[i];
}

void TileAndNot(TileWord* destination, const TileWord* source) {
    for (std::int32_t i = 0; i < kTileWords; ++i) destination[i] &= ~source[i];
}

std::int32_t TileIsWhite(const TileWord* tile) {
    TileWord any = 0;
    for (std::int32_t i = 0; i < kTileWords; ++i) any |= tile[i];
    return any == kWhiteWord ? 1 : 0;
}

std::int32_t TileIsBlack(const TileWord* tile) {
    TileWord all = kBlackWord;
    for (std::int32_t i = 0; i < kTileWords; ++i) all &= tile[i];
    return all == kBlackWord ? 1 : 0;
}

void TileReverseRows(TileWord* tile) {
    for (std::int32_t i = 0; i < kTileWords; ++i) {
        const TileWord w = tile[i];
        if (w == kWhiteWord || w == kBlackWord) continue;
        // Byte j of the reversed row is byte 3 - j with its bits reversed.
        std::uint8_t bytes[4];
        std::memcpy(bytes, &w, 4);
        const std::uint8_t reversed[4] = {kMasks.reverse[bytes[3]], kMasks.reverse[bytes[2]],
                                          kMasks.reverse[bytes[1]], kMasks.reverse[bytes[0]]};
        std::memcpy(&tile[i], reversed, 4);
    }
}

// The 32 x 32 bit matrix is transposed in five rounds: round j swaps the off-diagonal j x j
// blocks of every 2j x 2j block, with rows as big-endian values (column 0 in bit 31).
void TileTranspose(TileWord* tile) {
    std::uint32_t a[kTileWords];
    for (std::int32_t i = 0; i < kTileWords; ++i) a[i] = RowWordValue(tile[i]);
    std::uint32_t m = 0x0000ffffu;
    for (std::int32_t j = 16; j != 0; j >>= 1, m ^= (m << j)) {
        for (std::int32_t k = 0; k < kTileWords; k = ((k | j) + 1) & ~j) {
            const std::uint32_t t = (a[k] ^ (a[k | j] >> j)) & m;
            a[k] ^= t;
            a[k | j] ^= (t << j);
        }
    }
    for (std::int32_t i = 0; i < kTileWords; ++i) tile[i] = RowWordFromValue(a[i]);
}

// The tables map each source byte (8 source pixels, counted from the start of the word that holds
// x0) onto the destination pixels it covers when source columns x0..x1 are squeezed onto y0..y1.
// Position h runs along the destination in destination pixels, g per source byte; a byte covers
// trunc(h) to trunc(h + g) (at least one pixel), and its output ends in destination byte k at r
// bits from that byte's right end. Single precision throughout, as the row reducers expect.
void BuildByteScaleTables(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
    ByteScaleTables& t = Scale().tables;
    const float e = static_cast<float>(y1 - y0 + 1);
    const float f = e / static_cast<float>(x1 - x0 + 1);
    const float g = 8.0f * f;
    float h = -static_cast<float>(x0 % 32) * f;
    std::int32_t j = 0;
    while (h + g <= 0.0f && j < kByteScaleEntries) {
        t.count[j] = 0;
        t.endOffset[j] = 0;
        t.byteIndex[j] = 0;
        ++j;
        h += g;
    }
    std::int32_t m = 8;
    std::int32_t k = 0;
    while (h < e && j < kByteScaleEntries) {
        const float o = h + g;
        std::int32_t count = static_cast<std::int32_t>(o) - static_cast<std::int32_t>(h);
        if (count == 0) count = 1;
        std::int32_t r = m - static_cast<std::int32_t>(o);
        if (r < 0) {
            r += 8;
            m += 8;
            ++k;
        }
        t.count[j] = static_cast<std::uint8_t>(count);
        t.endOffset[j] = static_cast<std::uint8_t>(r);
        t.byteIndex[j] = static_cast<std::uint16_t>(k);
        ++j;
        h = o;
    }
    t.entries = j;
}

const ByteScaleTables& GetByteScaleTables() {
    return Scale().tables;
}

}  // namespace zun::kestrix
