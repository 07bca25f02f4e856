// Group 4 coding of bitonal rows; see g4_coder.h.
//
// Each row is coded against the one above it by the changing elements of both: a0 is where
// coding stands, a1 and a2 the next two colour changes of the coding row, b1 the first change of
// the reference row to the right of a0 towards the colour opposite to a0's, b2 the change after
// it. Pass mode skips a reference run that ends before a1; vertical mode codes a1 by its offset
// (at most 3) from b1; horizontal mode codes the two runs a0-a1 and a1-a2 in modified Huffman.
// Positions are pixels from the row's left end; a change at the width means "none".
#include "platform/codecs/g4_coder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace zun::codecs::detail {

namespace {

struct RunCode {
    std::uint16_t code;
    std::uint8_t length;
};

constexpr RunCode Bits(std::string_view bits) {
    std::uint16_t code = 0;
    for (const char bit : bits) code = static_cast<std::uint16_t>(code * 2 + (bit == '1' ? 1 : 0));
    return {code, static_cast<std::uint8_t>(bits.size())};
}

// Modified Huffman codes of the runs of each colour: the terminating codes of runs 0 to 63,
// then the make-up codes of runs 64 to 2560 in steps of 64.
constexpr RunCode kWhiteCodes[] = {
    Bits("00110101"),     Bits("000111"),       Bits("0111"),         Bits("1000"),
    Bits("1011"),         Bits("1100"),         Bits("1110"),         Bits("1111"),
    Bits("10011"),        Bits("10100"),        Bits("00111"),        Bits("01000"),
    Bits("001000"),       Bits("000011"),       Bits("110100"),       Bits("110101"),
    Bits("101010"),       Bits("101011"),       Bits("0100111"),      Bits("0001100"),
    Bits("0001000"),      Bits("0010111"),      Bits("0000011"),      Bits("0000100"),
    Bits("0101000"),      Bits("0101011"),      Bits("0010011"),      Bits("0100100"),
    Bits("0011000"),      Bits("00000010"),     Bits("00000011"),     Bits("00011010"),
    Bits("00011011"),     Bits("00010010"),     Bits("00010011"),     Bits("00010100"),
    Bits("00010101"),     Bits("00010110"),     Bits("00010111"),     Bits("00101000"),
    Bits("00101001"),     Bits("00101010"),     Bits("00101011"),     Bits("00101100"),
    Bits("00101101"),     Bits("00000100"),     Bits("00000101"),     Bits("00001010"),
    Bits("00001011"),     Bits("01010010"),     Bits("01010011"),     Bits("01010100"),
    Bits("01010101"),     Bits("00100100"),     Bits("00100101"),     Bits("01011000"),
    Bits("01011001"),     Bits("01011010"),     Bits("01011011"),     Bits("01001010"),
    Bits("01001011"),     Bits("00110010"),     Bits("00110011"),     Bits("00110100"),
    Bits("11011"),        Bits("10010"),        Bits("010111"),       Bits("0110111"),
    Bits("00110110"),     Bits("00110111"),     Bits("01100100"),     Bits("01100101"),
    Bits("01101000"),     Bits("01100111"),     Bits("011001100"),    Bits("011001101"),
    Bits("011010010"),    Bits("011010011"),    Bits("011010100"),    Bits("011010101"),
    Bits("011010110"),    Bits("011010111"),    Bits("011011000"),    Bits("011011001"),
    Bits("011011010"),    Bits("011011011"),    Bits("010011000"),    Bits("010011001"),
    Bits("010011010"),    Bits("011000"),       Bits("010011011"),    Bits("00000001000"),
    Bits("00000001100"),  Bits("00000001101"),  Bits("000000010010"), Bits("000000010011"),
    Bits("000000010100"), Bits("000000010101"), Bits("000000010110"), Bits("000000010111"),
    Bits("000000011100"), Bits("000000011101"), Bits("000000011110"), Bits("000000011111"),
};
constexpr RunCode kBlackCodes[] = {
    Bits("0000110111"),
    Bits("010"),
    Bits("11"),
    Bits("10"),
    Bits("011"),
    Bits("0011"),
    Bits("0010"),
    Bits("00011"),
    Bits("000101"),
    Bits("000100"),
    Bits("0000100"),
    Bits("0000101"),
    Bits("0000111"),
    Bits("00000100"),
    Bits("00000111"),
    Bits("000011000"),
    Bits("0000010111"),
    Bits("0000011000"),
    Bits("0000001000"),
    Bits("00001100111"),
    Bits("00001101000"),
    Bits("00001101100"),
    Bits("00000110111"),
    Bits("00000101000"),
    Bits("00000010111"),
    Bits("00000011000"),
    Bits("000011001010"),
    Bits("000011001011"),
    Bits("000011001100"),
    Bits("000011001101"),
    Bits("000001101000"),
    Bits("000001101001"),
    Bits("000001101010"),
    Bits("000001101011"),
    Bits("000011010010"),
    Bits("000011010011"),
    Bits("000011010100"),
    Bits("000011010101"),
    Bits("000011010110"),
    Bits("000011010111"),
    Bits("000001101100"),
    Bits("000001101101"),
    Bits("000011011010"),
    Bits("000011011011"),
    Bits("000001010100"),
    Bits("000001010101"),
    Bits("000001010110"),
    Bits("000001010111"),
    Bits("000001100100"),
    Bits("000001100101"),
    Bits("000001010010"),
    Bits("000001010011"),
    Bits("000000100100"),
    Bits("000000110111"),
    Bits("000000111000"),
    Bits("000000100111"),
    Bits("000000101000"),
    Bits("000001011000"),
    Bits("000001011001"),
    Bits("000000101011"),
    Bits("000000101100"),
    Bits("000001011010"),
    Bits("000001100110"),
    Bits("000001100111"),
    Bits("0000001111"),
    Bits("000011001000"),
    Bits("000011001001"),
    Bits("000001011011"),
    Bits("000000110011"),
    Bits("000000110100"),
    Bits("000000110101"),
    Bits("0000001101100"),
    Bits("0000001101101"),
    Bits("0000001001010"),
    Bits("0000001001011"),
    Bits("0000001001100"),
    Bits("0000001001101"),
    Bits("0000001110010"),
    Bits("0000001110011"),
    Bits("0000001110100"),
    Bits("0000001110101"),
    Bits("0000001110110"),
    Bits("0000001110111"),
    Bits("0000001010010"),
    Bits("0000001010011"),
    Bits("0000001010100"),
    Bits("0000001010101"),
    Bits("0000001011010"),
    Bits("0000001011011"),
    Bits("0000001100100"),
    Bits("0000001100101"),
    Bits("00000001000"),
    Bits("00000001100"),
    Bits("00000001101"),
    Bits("000000010010"),
    Bits("000000010011"),
    Bits("000000010100"),
    Bits("000000010101"),
    Bits("000000010110"),
    Bits("000000010111"),
    Bits("000000011100"),
    Bits("000000011101"),
    Bits("000000011110"),
    Bits("000000011111"),
};

constexpr std::uint32_t kMakeUpStep = 64;
constexpr std::uint32_t kTerminatingRuns = 64;
constexpr std::uint32_t kLongestMakeUp = 2560;

constexpr RunCode kPassCode = Bits("0001");
constexpr RunCode kHorizontalCode = Bits("001");
// Vertical mode, by b1's offset from a1, -3 (a1 three pixels right of b1) to 3.
constexpr RunCode kVerticalCodes[] = {Bits("0000011"), Bits("000011"), Bits("011"),    Bits("1"),
                                      Bits("010"),     Bits("000010"), Bits("0000010")};
constexpr std::int32_t kLargestVerticalOffset = 3;
constexpr RunCode kEndOfLine = Bits("000000000001");

constexpr std::size_t kWordBytes = sizeof(std::uint64_t);

std::uint64_t LoadBigEndian(const std::uint8_t* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

bool Pixel(const std::uint8_t* row, std::uint32_t x) {
    return ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0;
}

// The changing elements of a row: each position whose pixel differs from the one on its left (the
// pixel left of the row is white), in order, then the width twice. Found a word at a time: a word
// XOR itself moved right by one pixel has a bit set at each change.
void FindChanges(const std::uint8_t* row, std::uint32_t width,
                 std::vector<std::uint32_t>& changes) {
    changes.clear();
    std::uint64_t left = 0;  // the last pixel of the previous word, in the top bit
    for (std::size_t byte = 0; byte * 8 < width; byte += kWordBytes) {
        const std::uint64_t word = LoadBigEndian(row + byte);
        std::uint64_t change = word ^ ((word >> 1) | left);
        left = word << 63;
        while (change != 0) {
            const int bit = std::countl_zero(change);
            const std::uint32_t x = static_cast<std::uint32_t>(byte * 8) + bit;
            if (x >= width) break;
            changes.push_back(x);
            change &= ~(std::uint64_t{1} << (63 - bit));
        }
    }
    changes.push_back(width);
    changes.push_back(width);
}

// Where a row's colour changes, searched from left to right.
struct ChangeCursor {
    const std::uint8_t* row;
    const std::uint32_t* changes;
    std::uint32_t width;
    std::size_t next = 0;  // no change before this one lies right of the search's current start

    // The first change right of `x`; `x` never moves left between calls.
    std::uint32_t After(std::uint32_t x) {
        while (changes[next] <= x) ++next;
        return changes[next];
    }
    // The first position at or right of `x` whose pixel is not `black`; the width when none is.
    // Only `x` at or right of the last `After` may be asked.
    std::uint32_t NextChange(std::uint32_t x, bool black) {
        if (x >= width) return width;
        if (Pixel(row, x) != black) return x;
        return After(x);
    }
};

}  // namespace

G4StripCoder::G4StripCoder(std::uint32_t width)
    : width_(width),
      rowBytes_((std::size_t{width} + 7) / 8),
      current_(rowBytes_ + 2 * kWordBytes, 0),
      reference_(rowBytes_ + 2 * kWordBytes, 0) {
    currentChanges_.reserve(std::size_t{width} + 2);
    referenceChanges_.reserve(std::size_t{width} + 2);
    FindChanges(reference_.data(), width_, referenceChanges_);
}

void G4StripCoder::PutBits(std::uint32_t code, std::uint32_t length) {
    pending_ = (pending_ << length) | code;
    pendingBits_ += length;
    while (pendingBits_ >= 8) {
        pendingBits_ -= 8;
        out_.push_back(static_cast<std::uint8_t>(pending_ >> pendingBits_));
    }
}

void G4StripCoder::PutSpan(std::uint32_t span, bool black) {
    const RunCode* codes = black ? kBlackCodes : kWhiteCodes;
    const RunCode& longest = codes[kTerminatingRuns - 1 + kLongestMakeUp / kMakeUpStep];
    while (span >= kLongestMakeUp + kTerminatingRuns) {
        PutBits(longest.code, longest.length);
        span -= kLongestMakeUp;
    }
    if (span >= kMakeUpStep) {
        const RunCode& makeUp = codes[kTerminatingRuns - 1 + span / kMakeUpStep];
        PutBits(makeUp.code, makeUp.length);
        span %= kMakeUpStep;
    }
    PutBits(codes[span].code, codes[span].length);
}

void G4StripCoder::CodeRow() {
    const std::uint32_t end = width_;
    // Each cursor is kept at a0, which only moves right; searches beyond a0 go on a copy.
    ChangeCursor row{current_.data(), currentChanges_.data(), end};
    ChangeCursor above{reference_.data(), referenceChanges_.data(), end};
    std::uint32_t a0 = 0;
    std::uint32_t a1 = row.NextChange(0, false);
    std::uint32_t b1 = above.NextChange(0, false);
    for (;;) {
        ChangeCursor aboveAhead = above;
        const std::uint32_t b2 = aboveAhead.NextChange(b1, b1 < end && Pixel(above.row, b1));
        if (b2 >= a1) {
            const std::int64_t offset = std::int64_t{b1} - a1;
            if (offset < -kLargestVerticalOffset || offset > kLargestVerticalOffset) {
                ChangeCursor rowAhead = row;
                const std::uint32_t a2 = rowAhead.NextChange(a1, a1 < end && Pixel(row.row, a1));
                PutBits(kHorizontalCode.code, kHorizontalCode.length);
                // The first run of a row is white, whatever its first pixel.
                const bool black = a0 + a1 != 0 && Pixel(row.row, a0);
                PutSpan(a1 - a0, black);
                PutSpan(a2 - a1, !black);
                a0 = a2;
            } else {
                const RunCode& vertical = kVerticalCodes[offset + kLargestVerticalOffset];
                PutBits(vertical.code, vertical.length);
                a0 = a1;
            }
        } else {
            PutBits(kPassCode.code, kPassCode.length);
            a0 = b2;
        }
        if (a0 >= end) break;
        const bool colour = Pixel(row.row, a0);
        a1 = row.NextChange(a0, colour);
        b1 = above.NextChange(a0, !colour);
        ChangeCursor aboveB1 = above;
        b1 = aboveB1.NextChange(b1, colour);
    }
}

void G4StripCoder::AddRow(const std::uint8_t* row) {
    std::memcpy(current_.data(), row, rowBytes_);
    FindChanges(current_.data(), width_, currentChanges_);
    CodeRow();
    current_.swap(reference_);
    currentChanges_.swap(referenceChanges_);
}
std::vector<std::uint8_t> G4StripCoder::FinishStrip() {
    PutBits(kEndOfLine.code, kEndOfLine.length);
    PutBits(kEndOfLine.code, kEndOfLine.length);
    if (pendingBits_ > 0) PutBits(0, 8 - pendingBits_);
    pending_ = 0;
    std::fill(reference_.begin(), reference_.end(), 0);
    FindChanges(reference_.data(), width_, referenceChanges_);
    std::vector<std::uint8_t> strip;
    strip.swap(out_);
    return strip;
}

}  // namespace zun::codecs::detail
