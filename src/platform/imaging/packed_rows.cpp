// Rows kept as their non-zero words; see packed_rows.h.
#include "platform/imaging/packed_rows.h"

#include "platform/os/large_blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Atil {

namespace {

// The size of the blocks of packed words: a quarter of the unpacked page, at least 64 KB and at
// most 4 MB, so that a large page's words lie in blocks of whole huge pages (a fault a huge page
// instead of one every 4 KB) and a small one takes little room.
constexpr std::size_t kFewestBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kMostBlockBytes = std::size_t{4} << 20;

}  // namespace

PackedRows::PackedRows(std::size_t rowBytes, std::int32_t height)
    : rowBytes_(rowBytes), height_(std::max(height, 0)) {
    bands_.resize(static_cast<std::size_t>((height_ + kBandRows - 1) / kBandRows));
}

PackedRows::PackedRows(const PackedRows& other) {
    *this = other;
}

PackedRows& PackedRows::operator=(const PackedRows& other) {
    if (this == &other) return *this;
    FreeBlocks();
    rowBytes_ = other.rowBytes_;
    height_ = other.height_;
    bands_.assign(other.bands_.size(), Band{});
    for (std::size_t b = 0; b < bands_.size(); ++b) {
        Keep(bands_[b], other.bands_[b].words, other.bands_[b].count);
        bands_[b].start = other.bands_[b].start;
    }
    return *this;
}

PackedRows& PackedRows::operator=(PackedRows&& other) noexcept {
    if (this == &other) return *this;
    FreeBlocks();  // the blocks are raw storage: a moved-over list would not free them
    rowBytes_ = other.rowBytes_;
    height_ = other.height_;
    bands_ = std::move(other.bands_);
    blocks_ = std::move(other.blocks_);
    scratch_ = std::move(other.scratch_);
    other.bands_.clear();
    other.blocks_.clear();
    return *this;
}

PackedRows::~PackedRows() {
    FreeBlocks();
}

void PackedRows::FreeBlocks() {
    for (const Block& block : blocks_)
        zun::os::FreeLargeBlock(block.words, block.size * sizeof(std::uint64_t));
    blocks_.clear();
    for (Band& band : bands_) band = Band{};
}

std::uint64_t* PackedRows::Room(std::size_t words) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < words) {
        const std::size_t page = rowBytes_ * static_cast<std::size_t>(height_);
        const std::size_t bytes =
            std::max(words * sizeof(std::uint64_t),
                     std::clamp(page / 4, kFewestBlockBytes, kMostBlockBytes));
        blocks_.reserve(blocks_.size() + 1);
        auto* block = static_cast<std::uint64_t*>(zun::os::AllocateLargeBlock(bytes));
        blocks_.push_back(Block{block, bytes / sizeof(std::uint64_t), 0});
    }
    Block& block = blocks_.back();
    std::uint64_t* room = block.words + block.used;
    block.used += words;
    return room;
}

void PackedRows::Keep(Band& band, const std::uint64_t* words, std::size_t count) {
    if (count > band.room) {
        band.words = Room(count);
        band.room = static_cast<std::uint32_t>(count);
    }
    if (count) std::memcpy(band.words, words, count * sizeof(std::uint64_t));
    band.count = static_cast<std::uint32_t>(count);
}

std::int32_t PackedRows::bandRows(std::int32_t band) const {
    return std::min(kBandRows, height_ - bandTop(band));
}

namespace {

// Whether any of the `bytes` (at most 8) bytes at `p` is not zero.
bool Inked(const std::uint8_t* p, std::size_t bytes) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, bytes);
    return w != 0;
}

// Bit k set where word k of the eight whole words at `p` is not zero. The test of a stretch of
// white, the most of a page, is one comparison; otherwise the bytes' zero marks are folded into
// one bit a word.
std::uint64_t InkedOfEight(const std::uint8_t* p) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xffff) return 0;
    const auto zeroBytes = [&](__m128i v) {
        return static_cast<std::uint64_t>(
            static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))));
    };
    // One bit a byte, set where the byte is not zero; then each word's eight bits folded into
    // its lowest, and those gathered into the low byte.
    std::uint64_t inked =
        ~(zeroBytes(a) | zeroBytes(b) << 16 | zeroBytes(c) << 32 | zeroBytes(d) << 48);
    inked |= inked >> 4;
    inked |= inked >> 2;
    inked |= inked >> 1;
    return ((inked & 0x0101010101010101u) * 0x0102040810204080u) >> 56;
#else
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < 8; ++k)
        bits |= static_cast<std::uint64_t>(Inked(p + 8 * k, 8)) << k;
    return bits;
#endif
}

// Bit k set where word k of the n (at most 64) words at `row` is not zero; the last word may be
// short, `tail` bytes (0 for a whole one).
std::uint64_t InkedWords(const std::uint8_t* row, std::size_t n, std::size_t tail) {
    const std::size_t whole = tail ? n - 1 : n;
    std::uint64_t bits = 0;
    std::size_t k = 0;
    for (; k + 8 <= whole; k += 8) bits |= InkedOfEight(row + 8 * k) << k;
    for (; k < whole; ++k) bits |= static_cast<std::uint64_t>(Inked(row + 8 * k, 8)) << k;
    if (tail) bits |= static_cast<std::uint64_t>(Inked(row + 8 * k, tail)) << k;
    return bits;
}

}  // namespace

std::uint64_t* PackedRows::PackRow(const std::uint8_t* row, std::uint64_t* out) const {
    // The bitmap of a group of 64 words is found first; then only the non-zero words are read
    // again and kept, which on a mostly white page are few.
    const std::size_t count = wordsPerRow();
    std::uint64_t* map = out;
    std::uint64_t* word = out + mapWordsPerRow();
    std::uint64_t inked = 0;
    for (std::size_t first = 0; first < count; first += 64) {
        const std::size_t n = std::min<std::size_t>(64, count - first);
        const std::size_t tail = first + n == count ? rowBytes_ % 8 : 0;
        const std::uint64_t bits = InkedWords(row + 8 * first, n, tail);
        const std::uint64_t wholeBits = tail ? bits & ~(std::uint64_t{1} << (n - 1)) : bits;
        for (std::uint64_t rest = wholeBits; rest != 0; rest &= rest - 1)
            std::memcpy(word++,
                        row + 8 * (first + static_cast<std::size_t>(std::countr_zero(rest))), 8);
        if (bits != wholeBits) {  // the short last word
            *word = 0;
            std::memcpy(word++, row + 8 * (count - 1), tail);
        }
        *map++ = bits;
        inked |= bits;
    }
    return inked ? word : out;  // a zero row takes no room
}

void PackedRows::UnpackRowWords(const std::uint64_t* words, std::uint8_t* out) const {
    const std::size_t maps = mapWordsPerRow();
    const std::size_t whole = rowBytes_ / 8;
    const std::uint64_t* word = words + maps;
    for (std::size_t m = 0; m < maps; ++m) {
        for (std::uint64_t bits = words[m]; bits != 0; bits &= bits - 1) {
            const std::size_t i = 64 * m + static_cast<std::size_t>(std::countr_zero(bits));
            if (i < whole)
                std::memcpy(out + 8 * i, word++, 8);
            else
                std::memcpy(out + 8 * i, word++, rowBytes_ - 8 * i);
        }
    }
}

void PackedRows::UnpackRow(std::int32_t y, std::uint8_t* out) const {
    std::memset(out, 0, rowBytes_);
    const Band& band = bands_[static_cast<std::size_t>(y / kBandRows)];
    if (band.count == 0) return;
    const std::size_t i = static_cast<std::size_t>(y % kBandRows);
    if (band.start[i] == band.start[i + 1]) return;
    UnpackRowWords(band.words + band.start[i], out);
}

void PackedRows::UnpackBand(std::int32_t band, std::uint8_t* out) const {
    // Cleared in one stroke, then the inked words put back row by row.
    const std::size_t count = static_cast<std::size_t>(bandRows(band));
    std::memset(out, 0, count * rowBytes_);
    const Band& kept = bands_[static_cast<std::size_t>(band)];
    if (kept.count == 0) return;
    for (std::size_t i = 0; i < count; ++i)
        if (kept.start[i] != kept.start[i + 1])
            UnpackRowWords(kept.words + kept.start[i], out + i * rowBytes_);
}

void PackedRows::PackBand(std::int32_t band, const std::uint8_t* rows) {
    // Packed into the scratch words first, then copied at their exact size: a packed page must
    // not keep a whole band's room in every band.
    const std::int32_t count = bandRows(band);
    scratch_.resize(static_cast<std::size_t>(count) * (mapWordsPerRow() + wordsPerRow()));
    std::vector<std::uint32_t> start(static_cast<std::size_t>(count) + 1);
    std::uint64_t* end = scratch_.data();
    for (std::int32_t i = 0; i < count; ++i) {
        start[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(end - scratch_.data());
        end = PackRow(rows + static_cast<std::size_t>(i) * rowBytes_, end);
    }
    start.back() = static_cast<std::uint32_t>(end - scratch_.data());
    Band& kept = bands_[static_cast<std::size_t>(band)];
    if (end == scratch_.data()) {
        kept.count = 0;  // a blank band takes no words; its room stays for the band
        kept.start.clear();
        return;
    }
    Keep(kept, scratch_.data(), static_cast<std::size_t>(end - scratch_.data()));
    kept.start = std::move(start);
}

void PackedRows::Clear() {
    FreeBlocks();
}

std::size_t PackedRows::packedBytes() const {
    std::size_t bytes = 0;
    for (const Band& band : bands_)
        bytes += band.count * sizeof(std::uint64_t) + band.start.size() * sizeof(std::uint32_t);
    return bytes;
}

}  // namespace Atil
