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

// The first position at or after `x` whose pixel is not `black`; `end` when there is none before
// it. The row must be readable a whole word past the byte of `end`.
std::uint32_t NextChange(const std::uint8_t* row, std::uint32_t x, std::uint32_t end, bool black) {
    if (x >= end) return end;
    const std::uint64_t flip = black ? ~std::uint64_t{0} : 0;
    std::size_t byte = x >> 3;
    // Bits shifted in from below are taken as "no change"; the next word covers their pixels.
    const std::uint64_t first = (LoadBigEndian(row + byte) ^ flip) << (x & 7);
    if (first != 0) return std::min<std::uint32_t>(x + std::countl_zero(first), end);
    for (byte += kWordBytes; byte * 8 < end; byte += kWordBytes) {
        const std::uint64_t word = LoadBigEndian(row + byte) ^ flip;
        if (word != 0)
            return std::min<std::uint32_t>(
                static_cast<std::uint32_t>(byte * 8) + std::countl_zero(word), end);
    }
    return end;
}

}  // namespace

G4StripCoder::G4StripCoder(std::uint32_t width)
    : width_(width),
      rowBytes_((std::size_t{width} + 7) / 8),
      current_(rowBytes_ + 2 * kWordBytes, 0),
      reference_(rowBytes_ + 2 * kWordBytes, 0) {}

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
    const std::uint8_t* row = current_.data();
    const std::uint8_t* above = reference_.data();
    const std::uint32_t end = width_;
    std::uint32_t a0 = 0;
    std::uint32_t a1 = NextChange(row, 0, end, false);
    std::uint32_t b1 = NextChange(above, 0, end, false);
    for (;;) {
        const std::uint32_t b2 = b1 < end ? NextChange(above, b1, end, Pixel(above, b1)) : end;
        if (b2 >= a1) {
            const std::int64_t offset = std::int64_t{b1} - a1;
            if (offset < -kLargestVerticalOffset || offset > kLargestVerticalOffset) {
                const std::uint32_t a2 = a1 < end ? NextChange(row, a1, end, Pixel(row, a1)) : end;
                PutBits(kHorizontalCode.code, kHorizontalCode.length);
                // The first run of a row is white, whatever its first pixel.
                const bool black = a0 + a1 != 0 && Pixel(row, a0);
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
        const bool colour = Pixel(row, a0);
        a1 = NextChange(row, a0, end, colour);
        b1 = NextChange(above, a0, end, !colour);
        b1 = NextChange(above, b1, end, colour);
    }
}

void G4StripCoder::AddRow(const std::uint8_t* row) {
    std::memcpy(current_.data(), row, rowBytes_);
    CodeRow();
    current_.swap(reference_);
}

std::vector<std::uint8_t> G4StripCoder::FinishStrip() {
    PutBits(kEndOfLine.code, kEndOfLine.length);
    PutBits(kEndOfLine.code, kEndOfLine.length);
    if (pendingBits_ > 0) PutBits(0, 8 - pendingBits_);
    pending_ = 0;
    std::fill(reference_.begin(), reference_.end(), 0);
    std::vector<std::uint8_t> strip;
    strip.swap(out_);
    return strip;
}

}  // namespace zun::codecs::detail
