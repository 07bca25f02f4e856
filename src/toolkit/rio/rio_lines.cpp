// Rows between one bit a pixel and run lists. Whole bytes of one colour are passed over a byte at
// a time, so a scanned page with long white stretches costs little more than one pass over its
// bytes.
#include "toolkit/rio/rio_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zun::rio {

void RowBitsToRuns(const std::uint8_t* row, std::uint32_t width, std::int32_t* runs) {
    const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
    bool black = false;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint8_t skip = black ? 0xff : 0x00;
        if (row[i] == skip) continue;
        // Find each change of colour inside the byte.
        std::uint32_t b = black ? static_cast<std::uint8_t>(~row[i]) : row[i];
        std::uint32_t bit = 0;
        while (b != 0) {
            const std::uint32_t lead =
                static_cast<std::uint32_t>(std::countl_zero(static_cast<std::uint8_t>(b << bit)));
            bit += lead;
            if (bit >= 8) break;
            const std::uint32_t x = static_cast<std::uint32_t>(i * 8 + bit);
            if (x >= width) break;
            *runs++ = static_cast<std::int32_t>(x);
            black = !black;
            b = static_cast<std::uint8_t>(~b);
            // Bits before `bit` are behind us; only later bits of the byte count.
            b &= 0xffu >> bit;
        }
    }
    if (black) *runs++ = static_cast<std::int32_t>(width);
    runs[0] = kestrix::kSlineEnd;
    runs[1] = kestrix::kSlineEnd;
}

void RunsToRowBits(const std::int32_t* runs, std::uint32_t width, std::uint8_t* row) {
    const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::memset(row, 0, bytes);
    const std::int64_t limit = width;
    for (; runs[0] >= 0; runs += 2) {
        const std::int64_t start = runs[0];
        const std::int64_t end = std::min<std::int64_t>(runs[1], limit);
        if (start >= limit) break;
        if (end <= start) continue;
        std::size_t s = static_cast<std::size_t>(start), e = static_cast<std::size_t>(end);
        if (s / 8 == (e - 1) / 8) {
            row[s / 8] |=
                static_cast<std::uint8_t>((0xffu >> (s % 8)) & (0xff00u >> (e - s / 8 * 8)));
            continue;
        }
        row[s / 8] |= static_cast<std::uint8_t>(0xffu >> (s % 8));
        const std::size_t firstWhole = s / 8 + 1, lastWhole = e / 8;
        if (lastWhole > firstWhole) std::memset(row + firstWhole, 0xff, lastWhole - firstWhole);
        if (e % 8) row[e / 8] |= static_cast<std::uint8_t>(0xff00u >> (e % 8));
    }
}

}  // namespace zun::rio
