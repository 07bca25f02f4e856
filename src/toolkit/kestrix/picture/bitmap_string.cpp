// Bitmap strings; see bitmap_string.h.
#include "toolkit/kestrix/picture/bitmap_string.h"

#include <algorithm>

#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"

namespace zun::kestrix {

namespace {

constexpr const char* kAllocName = "AllocBitmapString";

struct ReduceMaps {
    std::uint8_t map[9][256];
};

constexpr ReduceMaps BuildReduceMaps() {
    ReduceMaps m{};
    for (std::int32_t k = 1; k <= 8; ++k)
        for (std::int32_t v = 0; v < 256; ++v) {
            std::uint8_t out = 0;
            for (std::int32_t j = 0; j < 8; ++j)
                if (v & (1 << j)) out = static_cast<std::uint8_t>(out | (1 << (j * k / 8)));
            m.map[k][v] = out;
        }
    return m;
}

constexpr ReduceMaps kReduceMaps = BuildReduceMaps();

}  // namespace

const std::uint8_t (&ByteReduceMap)[9][256] = kReduceMaps.map;

std::int32_t BitmapStringWords(std::int32_t n) {
    return n / 32 + (n % 32 != 0 ? 1 : 0);
}

BitmapString AllocBitmapString(std::int32_t words) {
    auto* string = static_cast<TileWord*>(
        ToolkitCalloc(static_cast<std::size_t>(std::max(words, 0)), sizeof(TileWord)));
    if (string == nullptr) FailTool(tool_error::kNoMemory, kAllocName);
    return string;
}

void FreeBitmapString(BitmapString string) {
    ToolkitFree(string);
}

void FillBitmapString(BitmapString string, std::int32_t n, TileWord value) {
    if (n > 0) std::fill(string, string + n, value);
}

void OrBitmapString(BitmapString destination, const TileWord* source, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) destination[i] |= source[i];
}

void CopyBitmapWords(const TileWord* source, TileWord* destination, std::int32_t n) {
    if (n > 0) std::copy(source, source + n, destination);
}

// Pixels move, they do not rotate: white enters at the far end. Constant words need no byte order
// conversion.
void ShiftBitmapString(BitmapString string, std::int32_t wordCount, std::int16_t count) {
    if (count == 0 || wordCount < 1) return;
    const std::int32_t k = count < 0 ? -count : count;
    if (k > 31) return;
    if (count < 0) {
        for (std::int32_t i = 0; i < wordCount; ++i) {
            const TileWord w = string[i];
            if (w == kWhiteWord) continue;
            if (i > 0) string[i - 1] |= RowWordFromValue(RowWordValue(w) >> (32 - k));
            string[i] =
                w == kBlackWord ? TileSpanMask[32 - k] : RowWordFromValue(RowWordValue(w) << k);
        }
    } else {
        for (std::int32_t i = wordCount - 1; i >= 0; --i) {
            const TileWord w = string[i];
            if (w == kWhiteWord) continue;
            if (i + 1 < wordCount) string[i + 1] |= RowWordFromValue(RowWordValue(w) << (32 - k));
            string[i] = w == kBlackWord ? TileSpanMask[32 * k + 32 - k]
                                        : RowWordFromValue(RowWordValue(w) >> k);
        }
    }
}

void RemapBitmapStringBytes(const TileWord* source, const WordOffset* offsets,
                            BitmapString destination) {
    const ByteScaleTables& t = GetByteScaleTables();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source);
    auto* out = reinterpret_cast<std::uint8_t*>(destination);
    for (; *offsets != kWordOffsetEnd; ++offsets)
        for (std::int32_t b = *offsets; b < *offsets + 4; ++b) {
            const std::uint8_t v = bytes[b];
            if (v == 0 || b >= t.entries) continue;
            const std::uint32_t e = static_cast<std::uint32_t>(ByteReduceMap[t.count[b]][v])
                                    << t.endOffset[b];
            const std::uint16_t index = t.byteIndex[b];
            out[index] = static_cast<std::uint8_t>(out[index] | (e & 0xff));
            if (index > 0) out[index - 1] = static_cast<std::uint8_t>(out[index - 1] | (e >> 8));
        }
}

void PaintRunsBitmapString(BitmapString string, const std::int32_t* runs, std::int32_t colour) {
    const bool black = colour == 1;
    auto apply = [&](std::int32_t w, TileWord mask) {
        if (black)
            string[w] |= mask;
        else
            string[w] &= ~mask;
    };
    for (; runs[0] != kSlineEnd; runs += 2) {
        const std::int32_t s = runs[0];
        const std::int32_t e = runs[1];
        if (e <= s) continue;
        const std::int32_t first = s / 32;
        const std::int32_t last = (e - 1) / 32;
        if (first == last) {
            apply(first, TileTailMask[s % 32] & ~TileTailMask[e - 32 * first]);
            continue;
        }
        apply(first, TileTailMask[s % 32]);
        for (std::int32_t w = first + 1; w < last; ++w) string[w] = black ? kBlackWord : kWhiteWord;
        apply(last, ~TileTailMask[(e - 1) % 32 + 1]);
    }
}

void GetRunsBitmapString(const TileWord* string, std::int32_t* out, std::int32_t first,
                         std::int32_t last) {
    if (first <= last) {
        bool open = false;
        const std::int32_t firstWord = first / 32;
        const std::int32_t lastWord = last / 32;
        for (std::int32_t w = firstWord; w <= lastWord; ++w) {
            std::uint32_t value = RowWordValue(string[w]);
            if (w == firstWord) value &= FromPixel(static_cast<std::uint32_t>(first % 32));
            if (w == lastWord) value &= ~FromPixel(static_cast<std::uint32_t>(last % 32 + 1));
            out = AppendWordRunEdges(value, 32 * w, open, out);
        }
        if (open) *out++ = last + 1;
    }
    out[0] = kSlineEnd;
    out[1] = kSlineEnd;
}

}  // namespace zun::kestrix
