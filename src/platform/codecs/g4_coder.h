// Group 4 (two-dimensional, no end-of-line codes) coding of bitonal rows, done here rather than
// row by row inside libtiff because a drawing's page is mostly white and its rows are best
// scanned a machine word at a time. The bits written are exactly those libtiff writes for a
// strip of the same rows, so a file is the same whichever coder made it.
//
// Rows are in the bitonal layout (leftmost pixel in the top bit, 1 is ink, padding 0); a strip
// starts from an all-white reference row and ends with the end-of-block code, padded with zero
// bits to a whole byte.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zun::codecs::detail {

struct BitWindow;

class G4StripCoder {
public:
    explicit G4StripCoder(std::uint32_t width);

    // Codes one row of the strip; its bytes are read, padding bits included.
    void AddRow(const std::uint8_t* row);
    // Ends the strip and hands its bytes over; the coder then starts a new strip.
    std::vector<std::uint8_t> FinishStrip();

private:
    // The steps declared inline here and in the decoder are called by the coder's own source
    // alone, where the compiler may then fold them into the loops that call them for every run.
    // Bits gather until a whole word of them is waiting; fewer than 32 wait between calls and no
    // code is longer than 24 bits, so the 64 bits of `pending_` always hold them.
    void PutBits(std::uint32_t code, std::uint32_t length) {
        pending_ = (pending_ << length) | code;
        pendingBits_ += length;
        if (pendingBits_ >= 32) WriteWord();
    }
    // Writes out the oldest 32 of the bits waiting.
    void WriteWord();
    // Pads the bits waiting to a whole byte with zeros and writes them all out.
    inline void FlushBits();
    inline void PutSpan(std::uint32_t span, bool black);
    inline void CodeRow();

    std::uint32_t width_;
    std::size_t rowBytes_;
    // The row being coded and the one above it, each with room for a whole word past its end,
    // so that a word can be read at any byte of the row.
    std::vector<std::uint8_t> current_;
    std::vector<std::uint8_t> reference_;
    // Where the colour changes in each of them, each list ended by end marks and held in room for
    // the most changes a row can have; the reference's list is `referenceCount_` long.
    std::vector<std::uint32_t> currentChanges_;
    std::vector<std::uint32_t> referenceChanges_;
    std::size_t referenceCount_ = 0;
    std::vector<std::uint8_t> out_;
    std::uint64_t pending_ = 0;  // bits not yet written, in the low `pendingBits_` bits
    std::uint32_t pendingBits_ = 0;
};

// Decodes the rows of one strip strictly: a row comes out only when each of its codes is valid
// and they end exactly at the row's end. Anything else (a bad or missing code, a run past the
// end, a zero-length run other than the white one that may open a row, a row ended by pass mode,
// an uncompressed-mode extension) stops the decoder, and the caller reads that row some other
// way; what comes out is therefore always what any reader makes of the same bits.
class G4StripDecoder {
public:
    explicit G4StripDecoder(std::uint32_t width);

    // Starts a strip over a copy of `data`.
    void StartStrip(std::span<const std::uint8_t> data);
    // Decodes the strip's next row into `row` (whole bytes, padding bits 0); a null `row` is
    // decoded and not painted. False when the row is not plainly valid; the rest of the strip
    // is then not read.
    bool NextRow(std::uint8_t* row);

private:
    inline bool ReadRun(bool black, BitWindow& bits, std::uint32_t& run) const;
    // Paints the row whose `count` changes the list holds.
    inline void PaintRow(std::uint8_t* row, std::size_t count);

    std::uint32_t width_;
    std::size_t rowBytes_;
    // The strip's bytes and two words of zeros after them, so that a word can be read at any byte
    // a code may be looked up at.
    std::vector<std::uint8_t> data_;
    std::uint64_t dataBits_ = 0;  // bits of the strip itself
    std::uint64_t bit_ = 0;       // bits of the strip read so far
    bool stopped_ = true;
    // The changes of the row being decoded and of the one above it, each list ended by the width
    // three times, in room for the most changes a row can have.
    std::vector<std::uint32_t> changes_;
    std::vector<std::uint32_t> referenceChanges_;
    // The row being painted, 64 pixels a word.
    std::vector<std::uint64_t> paint_;
};

}  // namespace zun::codecs::detail
