// Rows of an image kept as their non-zero words only: a scanned page is mostly white, and white is
// stored as zero bytes, so a page kept this way takes a small part of its unpacked size and
// costs no memory, and no clearing, where it is blank.
//
// The rows are grouped in bands of kBandRows rows. Each row is cut into 64-bit words (the last one
// holding the row's remaining bytes); a row that is all zero takes no room at all, any other is a
// bitmap of its non-zero words followed by those words in order. A band is changed as a whole:
// it is unpacked into a buffer of rows, changed there and packed again, so a pass over the rows
// top to bottom touches each band's buffer once and stays in the cache. The packed words of all
// bands lie in a few large blocks, taken as they are needed: a band packed again reuses its room
// when its words fit there, else takes new room at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Atil {

class PackedRows {
public:
    static constexpr std::int32_t kBandRows = 64;

    PackedRows() = default;
    // `height` rows of `rowBytes` bytes, every byte zero.
    PackedRows(std::size_t rowBytes, std::int32_t height);
    PackedRows(const PackedRows& other);
    PackedRows& operator=(const PackedRows& other);
    PackedRows(PackedRows&&) noexcept = default;
    PackedRows& operator=(PackedRows&& other) noexcept;
    ~PackedRows();

    std::size_t rowBytes() const { return rowBytes_; }
    std::int32_t height() const { return height_; }
    std::int32_t bandCount() const { return static_cast<std::int32_t>(bands_.size()); }
    // The first row of a band and its number of rows (kBandRows but for the last band).
    std::int32_t bandTop(std::int32_t band) const { return band * kBandRows; }
    std::int32_t bandRows(std::int32_t band) const;

    // Whether every byte of the band is zero.
    bool bandIsBlank(std::int32_t band) const {
        return bands_[static_cast<std::size_t>(band)].count == 0;
    }
    // Writes the rowBytes bytes of row y into `out`.
    void UnpackRow(std::int32_t y, std::uint8_t* out) const;
    // Writes the band's rows, one after another, into `out`.
    void UnpackBand(std::int32_t band, std::uint8_t* out) const;
    // Replaces the band's rows by those in `rows` (bandRows(band) rows one after another).
    void PackBand(std::int32_t band, const std::uint8_t* rows);
    // Sets every byte to zero.
    void Clear();
    // The bytes the packed words take.
    std::size_t packedBytes() const;

private:
    struct Band {
        std::uint64_t* words = nullptr;    // each row's bitmap and non-zero words
        std::uint32_t count = 0;           // words in use
        std::uint32_t room = 0;            // words there is room for at `words`
        std::vector<std::uint32_t> start;  // where row i of the band begins in `words`; one more
    };
    // A block the words are taken from, front to back.
    struct Block {
        std::uint64_t* words;
        std::size_t size;  // in words
        std::size_t used;
    };
    std::uint64_t* Room(std::size_t words);
    void FreeBlocks();
    void Keep(Band& band, const std::uint64_t* words, std::size_t count);
    std::size_t wordsPerRow() const { return (rowBytes_ + 7) / 8; }
    std::size_t mapWordsPerRow() const { return (wordsPerRow() + 63) / 64; }
    // Packs a row at `out`, which has room for the whole row; returns the end of what it wrote.
    std::uint64_t* PackRow(const std::uint8_t* row, std::uint64_t* out) const;
    void UnpackRowWords(const std::uint64_t* words, std::uint8_t* out) const;

    std::size_t rowBytes_ = 0;
    std::int32_t height_ = 0;
    std::vector<Band> bands_;
    std::vector<Block> blocks_;
    std::vector<std::uint64_t> scratch_;  // room for a band being packed
};

}  // namespace Atil
