// The two image filters of the colour reduction. `CGABitonalFilter` turns the rows of a colour
// image into the rows of a new bitonal image: a pixel whose nearest reduced colour is the set
// entry becomes ink. `CGAReductionFilter` maps every pixel of a colour image to the nearest colour
// of a reduced palette, reporting progress on the status bar every eighth row.
//
// Pixel colours here are 32-bit colour values as the imaging library keeps them: red in the
// lowest byte, then green, blue and alpha; a 32-bit row stores them as they are. The entries of a
// reduced palette are four bytes the other way round: blue, green, red, alpha. The pixel accessors
// read and write rows of 1, 8 or 32 bits a pixel: a 1-bit row has the leftmost pixel in the top
// bit of its first byte (1 is ink, read as black), an 8-bit row holds palette indices (or grey
// levels without a palette, read as the level alone, in the red byte).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/imaging/data_model.h"
#include "platform/imaging/row_provider.h"

struct PaletteEntry {
    uint8_t blue = 0, green = 0, red = 0, alpha = 0;
};

// An entry as a colour value (red in the lowest byte, alpha in the highest) and back.
inline uint32_t ColourOfEntry(const PaletteEntry& e) {
    return static_cast<uint32_t>(e.red) | (static_cast<uint32_t>(e.green) << 8) |
           (static_cast<uint32_t>(e.blue) << 16) | (static_cast<uint32_t>(e.alpha) << 24);
}
inline PaletteEntry EntryOfColour(uint32_t c) {
    return PaletteEntry{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                        static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)};
}

// The two values of a 1-bit row: a set bit reads as opaque black, a clear bit as opaque white.
inline constexpr uint32_t PixelBlack = 0xff000000u;
inline constexpr uint32_t PixelWhite = 0xffffffffu;

// Get and put over a row buffer, chosen once by bits per pixel so that the loops over every pixel
// make one indirect call a pixel and never test the depth.
struct RowPixelAccessor {
    int32_t bitsPerPixel = 1;  // 1, 8, or anything else served as 32
    uint8_t paletteFlag = 0;   // 8-bit rows hold palette indices
    // The stored value of a pixel: PixelBlack or PixelWhite, the byte, or the whole word.
    uint32_t (*get)(const uint8_t* row, int32_t column) = nullptr;
    // The stored value, or with the palette flag the colour value that `table` (256 colour
    // values, the image's palette) holds for the stored index.
    uint32_t (*getThroughPalette)(const uint8_t* row, int32_t column,
                                  const uint32_t* table) = nullptr;
    // Stores a value; a 1-bit row sets the pixel for PixelBlack and clears it for anything else.
    void (*put)(uint8_t* row, int32_t column, uint32_t value) = nullptr;

    RowPixelAccessor() { Setup(1, 0); }
    RowPixelAccessor(int32_t depth, uint8_t palette) { Setup(depth, palette); }
    // The depth of the model; the palette flag set for a palette model.
    explicit RowPixelAccessor(const Atil::DataModel& model);
    void Setup(int32_t depth, uint8_t palette);
};

void PutPixelCurrent(const RowPixelAccessor& accessor, uint8_t* row, int32_t column);
void PutPixelAlternate(const RowPixelAccessor& accessor, uint8_t* row, int32_t column);

// The colour of an entry with the alpha of the given colour.
inline uint32_t WithAlphaOf(uint32_t colour, const PaletteEntry& entry) {
    return (ColourOfEntry(entry) & 0x00ffffffu) | (colour & 0xff000000u);
}

// The index of the entry nearest the colour by squared RGB distance (the first wins ties); the
// colour takes that entry's red, green and blue and keeps its own alpha.
int32_t MapToNearestPaletteColor(uint32_t& colour, const PaletteEntry* entries, int32_t count);

// MapToNearestPaletteColor, with the same answers, made fast for whole images in two ways.
//
// Colour space is cut into cubes of kCellSide levels a side. For the colours of one cube only a
// few entries can be nearest: let `bound` be the smallest, over all entries, of the squared
// distance from the entry to the cube's farthest corner; then every colour of the cube has an
// entry within `bound`, so an entry whose squared distance to the nearest point of the cube is
// above `bound` is never the nearest. The entries left, kept in index order, are searched as the
// whole palette would be, so ties still go to the first entry. A cube's list is made the first
// time one of its colours comes.
//
// Scans also repeat the colours of the pixels before them, and the answer for a colour never
// changes, so a small table of exact colours (the last one mapped to each slot) saves even that.
class NearestPaletteColor {
public:
    void Reset(const PaletteEntry* entries, int32_t count);
    int32_t Map(uint32_t& colour) {
        if (count_ <= 0) return MapToNearestPaletteColor(colour, entries_, count_);
        Slot& slot = slots_[SlotOf(colour)];
        if (slot.index == kEmpty || slot.colour != colour) {
            slot.colour = colour;
            slot.index = Search(colour);
        }
        colour = WithAlphaOf(colour, entries_[slot.index]);
        return slot.index;
    }

private:
    static constexpr int32_t kEmpty = -1;
    static constexpr uint32_t kSlotBits = 16;
    static constexpr uint32_t kSlotHash = 0x9e3779b1u;  // 2^32 divided by the golden ratio
    static constexpr int32_t kCellBits = 4;  // levels of a component that share a cube: 16
    static constexpr int32_t kCellSide = 1 << kCellBits;
    static constexpr int32_t kCellsPerSide = 256 / kCellSide;
    static constexpr int32_t kCellCount = kCellsPerSide * kCellsPerSide * kCellsPerSide;
    struct Slot {
        uint32_t colour = 0;
        int32_t index = kEmpty;
    };
    struct Cell {
        int32_t first = kEmpty;  // the cube's entries start here in `candidates_`
        int32_t count = 0;
    };
    static uint32_t SlotOf(uint32_t colour) { return (colour * kSlotHash) >> (32 - kSlotBits); }
    // The nearest entry of the colour among its cube's candidates.
    int32_t Search(uint32_t colour);
    // Lists the entries that can be nearest for some colour of the cube.
    void MakeCell(int32_t cell, const PaletteEntry& corner);

    const PaletteEntry* entries_ = nullptr;
    int32_t count_ = 0;
    std::vector<Slot> slots_;
    std::vector<Cell> cells_;
    std::vector<uint8_t> candidates_;
};

// What the colour reduction hands the filters.
struct ReductionContext {
    RowPixelAccessor reader;
    RowPixelAccessor writer;
    double progressScale = 0;               // status-bar units per row
    const PaletteEntry* palette = nullptr;  // the reduced colours
    int32_t darkIndex = 0;                  // the entry that becomes ink of a two-colour result
    uint8_t twoColors = 0;                  // the reduction keeps two colours or fewer
    int32_t paletteCount = 0;
    Atil::DataBuffer* rowBuffer = nullptr;             // two colours: one row of the source image
    Atil::RowProviderInterface* sourcePipe = nullptr;  // two colours: the source image's rows
    const uint32_t* imagePalette = nullptr;            // the source image's own palette
};

class CGABitonalFilter : public Atil::ImageFilter {
public:
    CGABitonalFilter(Atil::RowProviderInterface* input, ReductionContext* context);
    void getNextRow(Atil::DataBuffer& buffer) override;
    std::int32_t rowsRemaining() override { return remaining_; }

private:
    int32_t width_ = 0, total_ = 0, remaining_ = 0;
    ReductionContext* context_;
    NearestPaletteColor nearest_;
};

class CGAReductionFilter : public Atil::ImageFilter {
public:
    static constexpr int32_t kPaletteEntries = 256;
    CGAReductionFilter(Atil::RowProviderInterface* input, ReductionContext* context);
    void getNextRow(Atil::DataBuffer& buffer) override;
    std::int32_t rowsRemaining() override { return remaining_; }

private:
    int32_t width_ = 0, total_ = 0, remaining_ = 0;
    uint32_t palette_[kPaletteEntries] = {};  // the input's palette, as colour values
    ReductionContext* context_;
    NearestPaletteColor nearest_;
};
