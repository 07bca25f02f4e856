// The filters of the colour reduction; see reduction_filters.h.
#include "image/reduction_filters.h"

#include <algorithm>
#include <climits>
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

uint32_t Get1(const uint8_t* row, int32_t column, const PaletteEntry*) {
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

uint32_t Get8Palette(const uint8_t* row, int32_t column, const PaletteEntry* entries) {
    return entries ? PaletteColour(entries[row[column]]) : 0;
}

uint32_t Get8Grey(const uint8_t* row, int32_t column, const PaletteEntry*) {
    const uint8_t g = row[column];
    return PaletteColour(PaletteEntry{g, g, g, 0xff});
}

void Put8(uint8_t* row, int32_t column, uint32_t value) {
    row[column] = static_cast<uint8_t>(value);
}

// 32-bit rows: red, green, blue, alpha bytes.
uint32_t Get32(const uint8_t* row, int32_t column, const PaletteEntry*) {
    const uint8_t* p = row + 4 * column;
    return PaletteColour(PaletteEntry{p[2], p[1], p[0], p[3]});
}

void Put32(uint8_t* row, int32_t column, uint32_t value) {
    const PaletteEntry entry = EntryOfColour(value);
    uint8_t* p = row + 4 * column;
    p[0] = entry.red;
    p[1] = entry.green;
    p[2] = entry.blue;
    p[3] = entry.alpha;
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
        getThroughPalette = Get1;
        put = Put1;
    } else if (depth == 8) {
        bitsPerPixel = 8;
        get = Stored8;
        getThroughPalette = paletteFlag ? Get8Palette : Get8Grey;
        put = Put8;
    } else {
        bitsPerPixel = 32;
        get = Stored32;
        getThroughPalette = Get32;
        put = Put32;
    }
}

void PutPixelCurrent(const RowPixelAccessor& accessor, uint8_t* row, int32_t column) {
    accessor.put(row, column, PixelBlack);
}

void PutPixelAlternate(const RowPixelAccessor& accessor, uint8_t* row, int32_t column) {
    accessor.put(row, column, PixelWhite);
}

int32_t MapToNearestPaletteColor(uint32_t& colour, const PaletteEntry* entries, int32_t count) {
    // Squared distances of 8-bit components stay below 2^18, so 32-bit sums do.
    const PaletteEntry pixel = EntryOfColour(colour);
    int32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t dr = int32_t{pixel.red} - entries[i].red;
        const int32_t dg = int32_t{pixel.green} - entries[i].green;
        const int32_t db = int32_t{pixel.blue} - entries[i].blue;
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    if (count > 0) colour = WithAlphaOf(colour, entries[best]);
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
        Atil::RgbColor colours[kPaletteEntries] = {};
        palette.getEntries(0, count, colours);
        for (int32_t i = 0; i < count; ++i) {
            const Atil::RgbColor c = colours[i];  // red in the lowest byte
            palette_[i] = PaletteEntry{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                       static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)};
        }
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
