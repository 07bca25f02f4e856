// Group 4 coding of bitonal rows; see g4_coder.h.
//
// Each row is coded against the one above it by the changing elements of both: a0 is where
// coding stands, a1 and a2 the next two colour changes of the coding row, b1 the first change of
// the reference row to the right of a0 towards the colour opposite to a0's, b2 the change after
// it. Pass mode skips a reference run that ends before a1; vertical mode codes a1 by its offset
// (at most 3) from b1; horizontal mode codes the two runs a0-a1 and a1-a2 in modified Huffman.
// Positions are pixels from the row's left end; a change at the width means "none".
//
// Decoding runs the same walk backwards: from the reference row's changes and the codes it
// rebuilds the coding row's changes, then paints the black runs between them a byte at a time.
#include "platform/codecs/g4_coder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/os/bits.h"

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
// The coder looks up to two changes past the one it stands on, which may be the first end mark.
constexpr std::size_t kEndMarks = 3;

// White words skipped at once by the search for changes.
constexpr std::size_t kSkippedWords = 4;
constexpr std::size_t kSkippedBytes = kSkippedWords * kWordBytes;

// Whether the kSkippedWords words at `bytes` are all white.
bool WordsAreWhite(const std::uint8_t* bytes) {
    std::uint64_t words[kSkippedWords];
    std::memcpy(words, bytes, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}

// The changing elements of a row: each position whose pixel differs from the one on its left (the
// pixel left of the row is white), in order, then the width as often as kEndMarks says. A change
// at an even place of the list turns the row black, one at an odd place white. Found a word at a
// time: a word XOR itself moved right by one pixel has a bit set at each change. White words
// right of a white pixel hold none, and most of a drawing's row is such words: they are passed
// over several at a time, within the row's bytes. `changes` has room for the width and the end
// marks; returns the length of the list, end marks included.
std::size_t FindChanges(const std::uint8_t* row, std::uint32_t width, std::uint32_t* changes) {
    std::uint32_t* out = changes;
    const std::size_t rowBytes = (std::size_t{width} + 7) / 8;
    std::uint64_t left = 0;  // the last pixel of the previous word, in the top bit
    for (std::size_t byte = 0; byte * 8 < width; byte += kWordBytes) {
        if (left == 0)
            while (byte + kSkippedBytes <= rowBytes && WordsAreWhite(row + byte))
                byte += kSkippedBytes;
        if (byte * 8 >= width) break;
        const std::uint64_t word = zun::os::LoadBigEndian64(row + byte);
        std::uint64_t change = word ^ ((word >> 1) | left);
        left = word << 63;
        if (change == 0) continue;
        const auto base = static_cast<std::uint32_t>(byte * 8);
        // Nothing at or past the width counts; the last word may reach that far.
        if (width - base < 64) change &= ~(~std::uint64_t{0} >> (width - base));
        // The changes from the lowest bit up, each into its place counted back from the end, so
        // that clearing a bit does not wait for the search that found it.
        std::uint32_t* const end = out + zun::os::CountSetBits(change);
        for (std::uint32_t* at = end; change != 0; change &= change - 1)
            *--at = base + 63 - static_cast<std::uint32_t>(std::countr_zero(change));
        out = end;
    }
    for (std::size_t i = 0; i < kEndMarks; ++i) *out++ = width;
    return static_cast<std::size_t>(out - changes);
}

// Lookup tables of the decoder, indexed by the next bits of the data.
constexpr std::uint32_t kRunLookupBits = 13;  // the longest run code
constexpr std::uint32_t kModeLookupBits = 7;  // the longest mode code

struct RunEntry {
    std::uint16_t run = 0;
    std::uint8_t length = 0;  // 0: no code starts with these bits
};

enum class Mode : std::uint8_t { kInvalid, kPass, kHorizontal, kVertical };

struct ModeEntry {
    Mode mode = Mode::kInvalid;
    std::int8_t offset = 0;  // vertical mode: a1's offset from b1
    std::uint8_t length = 0;
};

struct DecodeTables {
    std::array<RunEntry, 1u << kRunLookupBits> white{};
    std::array<RunEntry, 1u << kRunLookupBits> black{};
    std::array<ModeEntry, 1u << kModeLookupBits> modes{};
};

template <typename Entry, std::size_t N>
void Enter(std::array<Entry, N>& table, std::uint32_t lookupBits, const RunCode& code,
           Entry entry) {
    const std::uint32_t spread = lookupBits - code.length;
    const std::uint32_t first = std::uint32_t{code.code} << spread;
    for (std::uint32_t i = 0; i < (1u << spread); ++i) table[first + i] = entry;
}

const DecodeTables& Tables() {
    static const DecodeTables tables = [] {
        DecodeTables t;
        for (std::uint32_t i = 0; i < std::size(kWhiteCodes); ++i) {
            const auto run = static_cast<std::uint16_t>(
                i < kTerminatingRuns ? i : (i - kTerminatingRuns + 1) * kMakeUpStep);
            Enter(t.white, kRunLookupBits, kWhiteCodes[i], RunEntry{run, kWhiteCodes[i].length});
            Enter(t.black, kRunLookupBits, kBlackCodes[i], RunEntry{run, kBlackCodes[i].length});
        }
        Enter(t.modes, kModeLookupBits, kPassCode, ModeEntry{Mode::kPass, 0, kPassCode.length});
        Enter(t.modes, kModeLookupBits, kHorizontalCode,
              ModeEntry{Mode::kHorizontal, 0, kHorizontalCode.length});
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kVerticalCodes)); ++i)
            Enter(t.modes, kModeLookupBits, kVerticalCodes[i],
                  ModeEntry{Mode::kVertical, static_cast<std::int8_t>(kLargestVerticalOffset - i),
                            kVerticalCodes[i].length});
        return t;
    }();
    return tables;
}

// Sets the pixels [from, to) of a row to ink.
void PaintInk(std::uint8_t* row, std::uint32_t from, std::uint32_t to) {
    if (from >= to) return;
    const std::size_t first = from >> 3, last = (to - 1) >> 3;
    const auto head = static_cast<std::uint8_t>(0xff >> (from & 7));
    const auto tail = static_cast<std::uint8_t>(0xff << (7 - ((to - 1) & 7)));
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    // Most runs of a page are short: a call for no bytes costs more than the run.
    if (last > first + 1) std::memset(row + first + 1, 0xff, last - first - 1);
    row[last] |= tail;
}

constexpr int kSentinels = 3;
// A row of this many changes or more, spanning at most this many words a change, is painted word
// by word.
constexpr std::size_t kLeastPaintedChanges = 16;
constexpr std::size_t kPaintedWordsPerChange = 1;

}  // namespace

// The bits of a strip from bit `bit` on, held top-aligned in a word so that each code is looked up
// by a shift of a register rather than by a load at the code's byte: at least kRunLookupBits of
// them are always waiting. Refilling reads the whole word at the byte of `bit`; the strip keeps
// two words of zeros past its end for that: no code starts in those zeros, so the last code found
// ends less than a lookup's width past the strip, where the last refill may read.
struct BitWindow {
    const std::uint8_t* data;
    std::uint64_t bit;     // bits of the strip read so far
    std::uint64_t window;  // the bits from `bit` on, the first in the top bit
    std::uint32_t held;    // how many bits of `window` are the strip's

    BitWindow(const std::uint8_t* bytes, std::uint64_t from) : data(bytes), bit(from) { Refill(); }
    void Refill() {
        window = zun::os::LoadBigEndian64(data + (bit >> 3)) << (bit & 7);
        held = 64 - static_cast<std::uint32_t>(bit & 7);
    }
    // The next `count` (at most kRunLookupBits) bits.
    std::uint32_t Peek(std::uint32_t count) const {
        return static_cast<std::uint32_t>(window >> (64 - count));
    }
    void Skip(std::uint32_t count) {
        bit += count;
        window <<= count;
        held -= count;
        if (held < kRunLookupBits) Refill();
    }
};

G4StripCoder::G4StripCoder(std::uint32_t width)
    : width_(width),
      rowBytes_((std::size_t{width} + 7) / 8),
      current_(rowBytes_ + 2 * kWordBytes, 0),
      reference_(rowBytes_ + 2 * kWordBytes, 0),
      currentChanges_(std::size_t{width} + kEndMarks),
      referenceChanges_(std::size_t{width} + kEndMarks) {
    referenceCount_ = FindChanges(reference_.data(), width_, referenceChanges_.data());
}

void G4StripCoder::WriteWord() {
    pendingBits_ -= 32;
    const auto word = static_cast<std::uint32_t>(pending_ >> pendingBits_);
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
        static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
    out_.insert(out_.end(), bytes, bytes + 4);
}

void G4StripCoder::FlushBits() {
    if (pendingBits_ % 8 != 0) PutBits(0, 8 - pendingBits_ % 8);
    for (; pendingBits_ >= 8; pendingBits_ -= 8)
        out_.push_back(static_cast<std::uint8_t>(pending_ >> (pendingBits_ - 8)));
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

// The walk on the two rows' lists of changes: a0's colour is black when an odd number of the
// coding row's changes lie at or left of it, so the index of the first change right of a0 tells
// both a1 and that colour, and b1 is the first reference change right of a0 at a place of the
// same parity as that index (one that turns the reference to the colour opposite to a0's).
void G4StripCoder::CodeRow() {
    const std::int64_t end = width_;
    const std::uint32_t* const row = currentChanges_.data();
    const std::uint32_t* const above = referenceChanges_.data();
    std::int64_t a0 = -1;   // left of the row until the first code
    std::size_t next = 0;   // the coding row's first change right of a0: a1
    std::size_t after = 0;  // the reference row's first change right of a0
    for (;;) {
        const std::int64_t a1 = row[next];
        while (above[after] <= a0) ++after;
        const std::size_t b1At = after + ((after ^ next) & 1);
        const std::int64_t b1 = above[b1At], b2 = above[b1At + 1];
        if (b2 < a1) {
            PutBits(kPassCode.code, kPassCode.length);
            a0 = b2;
        } else if (const std::int64_t offset = b1 - a1;
                   offset < -kLargestVerticalOffset || offset > kLargestVerticalOffset) {
            const std::int64_t a2 = row[next + 1];
            PutBits(kHorizontalCode.code, kHorizontalCode.length);
            // The first run of a row is white, whatever its first pixel.
            const bool black = (next & 1) != 0;
            PutSpan(static_cast<std::uint32_t>(a1 - std::max<std::int64_t>(a0, 0)), black);
            PutSpan(static_cast<std::uint32_t>(a2 - a1), !black);
            a0 = a2;
            next += 2;
        } else {
            const RunCode& vertical = kVerticalCodes[offset + kLargestVerticalOffset];
            PutBits(vertical.code, vertical.length);
            a0 = a1;
            next += 1;
        }
        if (a0 >= end) break;
    }
}

void G4StripCoder::AddRow(const std::uint8_t* row) {
    // A row like the one above it, as most rows of a drawing are, codes each change and the
    // row's end in vertical mode at offset 0, and leaves the reference as it was.
    if (std::memcmp(row, reference_.data(), rowBytes_) == 0) {
        static_assert(kVerticalCodes[kLargestVerticalOffset].code == 1 &&
                      kVerticalCodes[kLargestVerticalOffset].length == 1);
        // The reference's changes (its list less its end marks) and the row's end.
        constexpr std::uint32_t kBitsAtOnce = 24;
        for (std::size_t codes = referenceCount_ - kEndMarks + 1; codes > 0;) {
            const auto bits = static_cast<std::uint32_t>(std::min<std::size_t>(codes, kBitsAtOnce));
            PutBits((std::uint32_t{1} << bits) - 1, bits);
            codes -= bits;
        }
        return;
    }
    std::memcpy(current_.data(), row, rowBytes_);
    const std::size_t count = FindChanges(current_.data(), width_, currentChanges_.data());
    CodeRow();
    current_.swap(reference_);
    currentChanges_.swap(referenceChanges_);
    referenceCount_ = count;
}

std::vector<std::uint8_t> G4StripCoder::FinishStrip() {
    PutBits(kEndOfLine.code, kEndOfLine.length);
    PutBits(kEndOfLine.code, kEndOfLine.length);
    FlushBits();
    pending_ = 0;
    std::fill(reference_.begin(), reference_.end(), 0);
    referenceCount_ = FindChanges(reference_.data(), width_, referenceChanges_.data());
    std::vector<std::uint8_t> strip;
    strip.swap(out_);
    return strip;
}

G4StripDecoder::G4StripDecoder(std::uint32_t width)
    : width_(width),
      rowBytes_((std::size_t{width} + 7) / 8),
      changes_(std::size_t{width} + kSentinels),
      referenceChanges_(std::size_t{width} + kSentinels),
      paint_(std::max<std::size_t>((std::size_t{width} + 63) / 64, 1)) {}

void G4StripDecoder::StartStrip(std::span<const std::uint8_t> data) {
    // Past the data the bits read as zeros, which start no code.
    data_.assign(data.begin(), data.end());
    data_.resize(data.size() + 2 * kWordBytes, 0);
    dataBits_ = std::uint64_t{data.size()} * 8;
    bit_ = 0;
    stopped_ = false;
    std::fill_n(referenceChanges_.begin(), kSentinels, width_);
}

bool G4StripDecoder::ReadRun(bool black, BitWindow& bits, std::uint32_t& run) const {
    const auto& table = black ? Tables().black : Tables().white;
    run = 0;
    for (;;) {
        const RunEntry entry = table[bits.Peek(kRunLookupBits)];
        if (entry.length == 0) return false;
        bits.Skip(entry.length);
        run += entry.run;
        if (run > width_) return false;
        if (entry.run < kTerminatingRuns) return true;
    }
}

namespace {

// A row of many changes is painted 64 pixels at a time, without a branch per run: a bit is set at
// each change, and each pixel then takes the parity of the changes at or left of it (a running
// XOR, within a word by doubling shifts and from word to word by the last pixel of the one
// before), which is ink between a change at an even place and the next one. The row has been
// cleared; `words` has room for it. Kept out of line, so that the run by run painting of the
// other rows stays folded into the decoder's loop.
[[gnu::noinline]] void PaintWords(std::uint8_t* row, std::size_t rowBytes, std::uint32_t width,
                                  const std::uint32_t* changes, std::size_t count,
                                  std::uint64_t* words) {
    // The words from the first change's to the last one's; right of them the row keeps the
    // colour the last change left.
    const std::size_t first = changes[0] >> 6, last = changes[count - 1] >> 6;
    std::fill(words + first, words + last + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
        words[changes[i] >> 6] ^= std::uint64_t{1} << (63 - (changes[i] & 63));
    std::uint64_t before = 0;  // all ones when the pixel left of the word is ink
    for (std::size_t w = first; w <= last; ++w) {
        std::uint64_t x = words[w];
        x ^= x >> 1;
        x ^= x >> 2;
        x ^= x >> 4;
        x ^= x >> 8;
        x ^= x >> 16;
        x ^= x >> 32;
        x ^= before;
        before = std::uint64_t{0} - (x & 1);
        words[w] = x;
    }
    // Bytes of the last word past the row are not painted, nor are the padding bits.
    for (std::size_t w = first; w < last; ++w) zun::os::StoreBigEndian64(row + 8 * w, words[w]);
    std::uint8_t tail[8];
    zun::os::StoreBigEndian64(tail, words[last]);
    const std::size_t tailBytes = std::min<std::size_t>(8, rowBytes - 8 * last);
    std::memcpy(row + 8 * last, tail, tailBytes);
    if (const std::size_t painted = 8 * last + tailBytes; before != 0 && painted < rowBytes)
        std::memset(row + painted, 0xff, rowBytes - painted);
    if (const std::uint32_t used = width % 8; used != 0)
        row[rowBytes - 1] &= static_cast<std::uint8_t>(0xff00u >> used);
}

}  // namespace

// A row of few changes for its width, as most rows of a drawing are, is painted run by run.
void G4StripDecoder::PaintRow(std::uint8_t* row, std::size_t count) {
    std::memset(row, 0, rowBytes_);
    if (count >= kLeastPaintedChanges &&
        (changes_[count - 1] >> 6) - (changes_[0] >> 6) < kPaintedWordsPerChange * count) {
        PaintWords(row, rowBytes_, width_, changes_.data(), count, paint_.data());
        return;
    }
    for (std::size_t i = 0; i < count; i += 2)
        PaintInk(row, changes_[i], i + 1 < count ? changes_[i + 1] : width_);
}

// A row has at most one change a pixel, each right of the one before, so its list and the end
// marks fit the room the lists were given.
bool G4StripDecoder::NextRow(std::uint8_t* row) {
    if (stopped_) return false;
    stopped_ = true;
    const ModeEntry* const modes = Tables().modes.data();
    const std::int64_t end = width_;
    const std::uint32_t* above = referenceChanges_.data();
    std::uint32_t* const first = changes_.data();
    std::uint32_t* out = first;
    BitWindow bits(data_.data(), bit_);
    std::size_t next = 0;  // the first change of the reference row right of a0
    std::int64_t a0 = -1;  // left of the row until the first code
    bool black = false;
    // `next` is kept where a pass or a vertical code at or right of b1 leaves it, so that the
    // search below mostly has no step to make.
    while (a0 < end) {
        while (above[next] <= a0) ++next;
        // b1 turns to the colour opposite a0's: black at even places of the list.
        const std::size_t b1At = next + (((next & 1) != 0) != black ? 1 : 0);
        const std::int64_t b1 = above[b1At], b2 = above[b1At + 1];
        const ModeEntry mode = modes[bits.Peek(kModeLookupBits)];
        bits.Skip(mode.length);
        switch (mode.mode) {
            case Mode::kInvalid:
                return false;
            case Mode::kPass:
                if (b2 >= end) return false;
                a0 = b2;
                next = b1At + 2;
                break;
            case Mode::kHorizontal: {
                std::uint32_t firstRun = 0, secondRun = 0;
                if (!ReadRun(black, bits, firstRun) || !ReadRun(!black, bits, secondRun))
                    return false;
                const std::int64_t start = std::max<std::int64_t>(a0, 0);
                const std::int64_t a1 = start + firstRun, a2 = a1 + secondRun;
                if (a2 > end || (firstRun == 0 && a0 >= 0) || (secondRun == 0 && a1 != end))
                    return false;
                if (a1 < end) *out++ = static_cast<std::uint32_t>(a1);
                if (a2 < end) *out++ = static_cast<std::uint32_t>(a2);
                a0 = a2;
                break;
            }
            case Mode::kVertical: {
                const std::int64_t a1 = b1 + mode.offset;
                if (a1 > end || a1 < 0 || a1 <= a0) return false;
                if (a1 < end) *out++ = static_cast<std::uint32_t>(a1);
                black = !black;
                a0 = a1;
                // At or right of b1 the reference's next change is the one after b1.
                if (mode.offset >= 0) next = b1At + 1;
                break;
            }
        }
        if (bits.bit > dataBits_) return false;
    }
    const auto count = static_cast<std::size_t>(out - first);
    std::fill_n(out, kSentinels, width_);
    if (row != nullptr) PaintRow(row, count);
    changes_.swap(referenceChanges_);
    bit_ = bits.bit;
    stopped_ = false;
    return true;
}

}  // namespace zun::codecs::detail
