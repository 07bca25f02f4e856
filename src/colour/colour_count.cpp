// Colour counting; see colour_count.h.
#include "colour/colour_count.h"

#include <array>
#include <cstring>
#include <memory>

#include "image/reduction_filters.h"
#include "platform/cad/editor_output.h"

namespace {

constexpr int32_t kBitonalColors = 2;

std::unique_ptr<Atil::RowProviderInterface> OpenWholeImage(const Atil::Image& image,
                                                           const char* caller) {
    std::unique_ptr<Atil::RowProviderInterface> pipe;
    try {
        pipe.reset(image.read(image.size(), Atil::Offset{0, 0}));
    } catch (const Atil::Exception&) {
        pipe.reset();
    }
    if (!pipe) {
        acutPrintf(L"\n %hs - Failed to create pipe\n", caller);
    } else if (!pipe->isValid()) {
        acutPrintf(L"\n %hs - Pipe is not valid\n", caller);
        pipe.reset();
    }
    return pipe;
}

// The colours found so far by value: an open table of positions in the found colours, so that
// a pixel's colour is found in a step or two however many colours there are. It answers what
// a search of the found colours in order would: the values are distinct, so the position of a
// value is the same either way.
class FoundColours {
public:
    explicit FoundColours(const uint32_t* colours) : colours_(colours) { slots_.fill(kEmpty); }
    // The position of the value, or -1 with `slot` the place to note it.
    int32_t Find(uint32_t value, uint32_t& slot) const {
        slot = (value * kHash) >> (32 - kSlotBits);
        for (;; slot = (slot + 1) & (kSlots - 1)) {
            const int16_t at = slots_[slot];
            if (at == kEmpty) return -1;
            if (colours_[at] == value) return at;
        }
    }
    void Note(uint32_t slot, int32_t position) { slots_[slot] = static_cast<int16_t>(position); }

private:
    static constexpr uint32_t kSlotBits = 10;  // 1024 slots: at most a quarter full
    static constexpr uint32_t kSlots = 1u << kSlotBits;
    static constexpr uint32_t kHash = 0x9e3779b1u;  // 2^32 divided by the golden ratio
    static constexpr int16_t kEmpty = -1;
    static_assert(kSlots >= 2 * kMaxCountedColors);
    const uint32_t* colours_;
    std::array<int16_t, kSlots> slots_;
};

}  // namespace

int32_t CountPaletteImageColors(const Atil::Image& image, ColourCounts& counts) {
    if (!image.isValid()) return 0;
    auto pipe = OpenWholeImage(image, "CountPaletteImageColors");
    if (!pipe) return 0;
    const Atil::Size size = image.size();
    Atil::DataBuffer row(pipe->bytesPerRow());
    uint32_t histogram[kPaletteEntries] = {};
    for (int32_t y = 0; y < size.height; ++y) {
        pipe->getNextRow(row);
        const uint8_t* bytes = row.dataPtr();
        for (int32_t x = 0; x < size.width; ++x) ++histogram[bytes[x]];
    }
    // Used indices to the front, in index order.
    const uint32_t* palette = counts.colors;
    uint32_t colours[kPaletteEntries];
    std::memcpy(colours, palette, sizeof colours);
    int32_t used = 0;
    for (int32_t m = 0; m < kPaletteEntries; ++m) {
        if (!histogram[m]) continue;
        counts.pixelCounts[used] = histogram[m];
        counts.colors[used] = colours[m];
        counts.paletteIndex[used] = m;
        ++used;
    }
    if (used < kPaletteEntries) counts.colorCount = used;
    return 1;
}

int32_t CountColors(const Atil::Image& image, ColourCounts& counts) {
    auto pipe = OpenWholeImage(image, "CountColors");
    if (!pipe) return 0;
    const Atil::Size size = image.size();
    const RowPixelAccessor reader(image.dataModel().bitsPerPixel(), 0);
    Atil::DataBuffer row(pipe->bytesPerRow());
    FoundColours found(counts.colors);
    int32_t n = 0;
    for (int32_t y = 0; y < size.height && n < kMaxCountedColors; ++y) {
        pipe->getNextRow(row);
        const uint8_t* bytes = row.dataPtr();
        for (int32_t x = 0; x < size.width; ++x) {
            const uint32_t value = reader.get(bytes, x);
            uint32_t slot = 0;
            if (const int32_t j = found.Find(value, slot); j >= 0) {
                ++counts.pixelCounts[j];
                continue;
            }
            found.Note(slot, n);
            counts.colors[n] = value;
            counts.pixelCounts[n] = 1;
            if (++n == kMaxCountedColors) break;
        }
    }
    counts.colorCount = counts.paletteSize = n;
    return n;
}

int32_t CountImageColors(const Atil::Image& image, int32_t organization, int32_t colorDepth,
                         ColourCounts& counts) {
    if (organization == 0 || colorDepth == 1) {
        counts.colorCount = counts.paletteSize = kBitonalColors;
        return kBitonalColors;
    }
    counts.colorCount = counts.paletteSize = 0;
    if (colorDepth != 8 && colorDepth != 24 && colorDepth != 32) return 0;
    if (!image.isValid()) return 0;
    std::memset(counts.pixelCounts, 0, sizeof counts.pixelCounts);
    for (int32_t k = 0; k < kMaxCountedColors; ++k) counts.paletteIndex[k] = k;

    const Atil::DataModel& model = image.dataModel();
    if (model.dataModelType() != Atil::DataModel::kRgbPaletteModel)
        return CountColors(image, counts);

    const auto& palette = static_cast<const Atil::RgbPaletteModel&>(model);
    counts.colorCount = counts.paletteSize = palette.numEntries();
    std::memset(counts.colors, 0, sizeof counts.colors);
    palette.getEntries(0, palette.numEntries(), counts.colors);
    // A failed count is no count, whatever the palette holds.
    if (!CountPaletteImageColors(image, counts)) counts.colorCount = counts.paletteSize = 0;
    counts.paletteSize = counts.colorCount;
    return counts.colorCount;
}
