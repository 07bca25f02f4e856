// The filters of the colour reduction; see reduction_filters.h.
#include "image/reduction_filters.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/cad/editor_progress.h"
#include "platform/imaging/data_model.h"

namespace {

// The status bar is moved every this many rows.
constexpr int32_t kProgressEvery = 8;

uint32_t Stored1(const uint8_t* row, int32_t column) {
    return (row[column / 8] & (0x80u >> (column % 8))) ? PixelBlack : PixelWhite;
}

uint32_t Stored8(const uint8_t* row, int32_t column) {
    return row[column];
}

uint32_t Stored32(const uint8_t* row, int32_t column) {
    uint32_t value = 0;
    std::memcpy(&value, row + static_cast<size_t>(column) * 4, sizeof value);
    return value;
}

uint32_t Through1(const uint8_t* row, int32_t column, const uint32_t*) {
    return Stored1(row, column);
}

void Put1(uint8_t* row, int32_t column, uint32_t value) {
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (column % 8));
    if (value == PixelBlack) {
        row[column / 8] |= mask;
    } else {
        row[column / 8] &= static_cast<uint8_t>(~mask);
    }
}

uint32_t Through8Palette(const uint8_t* row, int32_t column, const uint32_t* table) {
    return table ? table[row[column]] : 0;
}

uint32_t Through8(const uint8_t* row, int32_t column, const uint32_t*) {
    return Stored8(row, column);
}

void Put8(uint8_t* row, int32_t column, uint32_t value) {
    row[column] = static_cast<uint8_t>(value);
}

uint32_t Through32(const uint8_t* row, int32_t column, const uint32_t*) {
    return Stored32(row, column);
}

void Put32(uint8_t* row, int32_t column, uint32_t value) {
    std::memcpy(row + static_cast<size_t>(column) * 4, &value, sizeof value);
}

}  // namespace

RowPixelAccessor::RowPixelAccessor(const Atil::DataModel& model) {
    Setup(model.bitsPerPixel(), model.dataModelType() == Atil::DataModel::kRgbPaletteModel ? 1 : 0);
}

void RowPixelAccessor::Setup(int32_t depth, uint8_t palette) {
    paletteFlag = palette ? 1 : 0;
    if (depth == 1) {
        bitsPerPixel = 1;
        get = Stored1;
        getThroughPalette = Through1;
        put = Put1;
    } else if (depth == 8) {
        bitsPerPixel = 8;
        get = Stored8;
        getThroughPalette = paletteFlag ? Through8Palette : Through8;
        put = Put8;
    } else {
        bitsPerPixel = 32;
        get = Stored32;
        getThroughPalette = Through32;
        put = Put32;
    }
}

void PutPixelCurrent(const RowPixelAccessor& accessor, uint8_t* row, int32_t column) {
    accessor.put(row, column, PixelBlack);
}

void PutPixelAlternate(const RowPixelAccessor& accessor, uint8_t* row, int32_t column) {
    accessor.put(row, column, PixelWhite);
}

namespace {

// Squared distances of 8-bit components stay below 2^18, so 32-bit sums do.
int32_t SquaredDistance(const PaletteEntry& pixel, const PaletteEntry& entry) {
    const int32_t dr = int32_t{pixel.red} - entry.red;
    const int32_t dg = int32_t{pixel.green} - entry.green;
    const int32_t db = int32_t{pixel.blue} - entry.blue;
    return dr * dr + dg * dg + db * db;
}

// The squared distance from a level to the nearest and to the farthest level of the run
// [low, low + side).
int32_t NearestGap(int32_t level, int32_t low, int32_t side) {
    const int32_t gap =
        level < low ? low - level : (level >= low + side ? level - (low + side - 1) : 0);
    return gap * gap;
}
int32_t FarthestGap(int32_t level, int32_t low, int32_t side) {
    const int32_t gap = std::max(std::abs(level - low), std::abs(level - (low + side - 1)));
    return gap * gap;
}

}  // namespace

int32_t MapToNearestPaletteColor(uint32_t& colour, const PaletteEntry* entries, int32_t count) {
    const PaletteEntry pixel = EntryOfColour(colour);
    int32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t distance = SquaredDistance(pixel, entries[i]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    if (count > 0) colour = WithAlphaOf(colour, entries[best]);
    return best;
}

void NearestPaletteColor::Reset(const PaletteEntry* entries, int32_t count) {
    entries_ = entries;
    count_ = count;
    slots_.assign(std::size_t{1} << kSlotBits, Slot{});
    cells_.assign(kCellCount, Cell{});
    candidates_.clear();
}

void NearestPaletteColor::MakeCell(int32_t cell, const PaletteEntry& corner) {
    int32_t bound = INT32_MAX;
    for (int32_t i = 0; i < count_; ++i) {
        const PaletteEntry& e = entries_[i];
        bound = std::min(bound, FarthestGap(e.red, corner.red, kCellSide) +
                                    FarthestGap(e.green, corner.green, kCellSide) +
                                    FarthestGap(e.blue, corner.blue, kCellSide));
    }
    Cell& c = cells_[static_cast<size_t>(cell)];
    c.first = static_cast<int32_t>(candidates_.size());
    for (int32_t i = 0; i < count_; ++i) {
        const PaletteEntry& e = entries_[i];
        const int32_t nearest = NearestGap(e.red, corner.red, kCellSide) +
                                NearestGap(e.green, corner.green, kCellSide) +
                                NearestGap(e.blue, corner.blue, kCellSide);
        if (nearest <= bound) candidates_.push_back(static_cast<uint8_t>(i));
    }
    c.count = static_cast<int32_t>(candidates_.size()) - c.first;
}

int32_t NearestPaletteColor::Search(uint32_t colour) {
    // Entry numbers are kept in bytes; a longer table is searched whole.
    constexpr int32_t kMostCandidates = 256;
    if (count_ > kMostCandidates) {
        uint32_t scratch = colour;
        return MapToNearestPaletteColor(scratch, entries_, count_);
    }
    const PaletteEntry pixel = EntryOfColour(colour);
    const int32_t cell =
        ((pixel.red >> kCellBits) * kCellsPerSide + (pixel.green >> kCellBits)) * kCellsPerSide +
        (pixel.blue >> kCellBits);
    if (cells_[static_cast<size_t>(cell)].first == kEmpty) {
        constexpr uint8_t kLowBits = kCellSide - 1;
        const PaletteEntry corner{static_cast<uint8_t>(pixel.blue & ~kLowBits),
                                  static_cast<uint8_t>(pixel.green & ~kLowBits),
                                  static_cast<uint8_t>(pixel.red & ~kLowBits), 0};
        MakeCell(cell, corner);
    }
    const Cell& c = cells_[static_cast<size_t>(cell)];
    const uint8_t* candidate = candidates_.data() + c.first;
    int32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int32_t k = 0; k < c.count; ++k) {
        const int32_t distance = SquaredDistance(pixel, entries_[candidate[k]]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate[k];
        }
    }
    return best;
}

CGABitonalFilter::CGABitonalFilter(Atil::RowProviderInterface* input, ReductionContext* context)
    : context_(context) {
    connectInput(input);
    const Atil::Size size = input->size();
    width_ = size.width;
    total_ = remaining_ = size.height;
    init(size);
}

void CGABitonalFilter::getNextRow(Atil::DataBuffer& buffer) {
    input(0)->getNextRow(buffer);
    if (remaining_ <= 0) return;
    ReductionContext& c = *context_;
    c.sourcePipe->getNextRow(*c.rowBuffer);
    const uint8_t* source = c.rowBuffer->dataPtr();
    uint8_t* out = buffer.dataPtr();
    if (remaining_ == total_) nearest_.Reset(c.palette, c.paletteCount);
    for (int32_t i = 0; i < width_; ++i) {
        uint32_t colour = c.reader.getThroughPalette(source, i, c.imagePalette);
        if (nearest_.Map(colour) == c.darkIndex) PutPixelCurrent(c.writer, out, i);
    }
    --remaining_;
}

CGAReductionFilter::CGAReductionFilter(Atil::RowProviderInterface* input, ReductionContext* context)
    : context_(context) {
    connectInput(input);
    const Atil::Size size = input->size();
    width_ = size.width;
    total_ = remaining_ = size.height;
    const Atil::DataModel& model = input->dataModel();
    if (model.dataModelType() == Atil::DataModel::kRgbPaletteModel) {
        std::unique_ptr<Atil::DataModel> copy(model.clone());
        const auto& palette = static_cast<const Atil::RgbPaletteModel&>(*copy);
        const int32_t count = std::min(palette.numEntries(), kPaletteEntries);
        palette.getEntries(0, count, palette_);
        init(size, *copy);
    } else {
        init(size);
    }
}

void CGAReductionFilter::getNextRow(Atil::DataBuffer& buffer) {
    input(0)->getNextRow(buffer);
    if (remaining_ <= 0) return;
    ReductionContext& c = *context_;
    const int32_t row = total_ - remaining_;
    uint8_t* bytes = buffer.dataPtr();
    if (remaining_ == total_) nearest_.Reset(c.palette, c.paletteCount);
    for (int32_t i = 0; i < width_; ++i) {
        uint32_t colour = c.reader.getThroughPalette(bytes, i, palette_);
        const int32_t k = nearest_.Map(colour);
        if (c.writer.paletteFlag) {
            c.writer.put(bytes, i, static_cast<uint32_t>(k));
        } else if (c.twoColors) {
            if (k == c.darkIndex) {
                PutPixelCurrent(c.writer, bytes, i);
            } else {
                PutPixelAlternate(c.writer, bytes, i);
            }
        } else {
            c.writer.put(bytes, i, colour);
        }
    }
    if (row % kProgressEvery == 0)
        acedSetStatusBarProgressMeterPos(static_cast<int>(c.progressScale * row));
    --remaining_;
}
