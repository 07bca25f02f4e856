// Colour reduction; see colour_reduction.h.
//
// Palette entries are four bytes, blue, green, red, alpha; colour values of the imaging library
// (Atil::RgbColor), which the pixel accessors hand out and both passes work on, hold red in the
// lowest byte. A grey image's pixels are read as their level alone, in the red byte.
#include "colour/colour_reduction.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "colour/octree_quantizer.h"
#include "colour/status_meter.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_progress.h"
#include "shell/error_report.h"

namespace {

constexpr int32_t kPaletteOrganization = 1;
constexpr int32_t kBitonalLimit = 3;  // fewer wanted colours than this make a bitonal image
constexpr uint32_t kColorBits = 8;
constexpr int32_t kMeterRange = 50;
constexpr int32_t kFirstPassMeterEvery = 5;
constexpr int32_t kPaletteEntryCount = 256;
constexpr int32_t kMidGrey = 128;
constexpr int32_t kBitonalTileSizeCode = 5;
constexpr int32_t kNoInk = -1;  // no palette entry becomes ink

// 1 when the provider is there and valid; else 0 with a message naming the caller.
int32_t CheckRowProvider(const Atil::RowProviderInterface* provider, const char* caller) {
    if (!provider) {
        acutPrintf(L"\n %hs - Failed to create rowprovider\n", caller);
        return 0;
    }
    if (!provider->isValid()) {
        acutPrintf(L"\n %hs - Rowprovider is not valid\n", caller);
        return 0;
    }
    return 1;
}

std::unique_ptr<Atil::RowProviderInterface> OpenWholeImage(const Atil::Image& image,
                                                           const char* caller) {
    std::unique_ptr<Atil::RowProviderInterface> pipe;
    try {
        pipe.reset(image.read(image.size(), Atil::Offset{0, 0}));
    } catch (const Atil::Exception&) {
        pipe.reset();
    }
    if (!CheckRowProvider(pipe.get(), caller)) pipe.reset();
    return pipe;
}

// Only 8-bit rows and rows of 32-bit words are read, and only when the image's rows have that
// layout: any other depth would read past the row.
bool DepthFitsImage(int32_t colorDepth, const Atil::Image& image) {
    const int32_t bits = image.dataModel().bitsPerPixel();
    if (colorDepth == 8) return bits == 8;
    if (colorDepth == 24 || colorDepth == 32) return bits == 24 || bits == 32;
    return false;
}

// The image's own palette as colour values; all zero for images without one.
void ReadImagePalette(const Atil::Image& image, bool paletteImage, Atil::RgbColor* out) {
    std::fill(out, out + kPaletteEntryCount, Atil::RgbColor{0});
    if (!paletteImage || image.dataModel().dataModelType() != Atil::DataModel::kRgbPaletteModel)
        return;
    const auto& model = static_cast<const Atil::RgbPaletteModel&>(image.dataModel());
    model.getEntries(0, std::min(model.numEntries(), kPaletteEntryCount), out);
}

// First pass: every pixel into the quantizer.
void FeedQuantizer(Atil::RowProviderInterface& pipe, const ReductionContext& context,
                   int32_t height, CQuantizer& quantizer) {
    Atil::DataBuffer row(pipe.bytesPerRow());
    const int32_t width = pipe.size().width;
    for (int32_t r = 0; r < height; ++r) {
        pipe.getNextRow(row);
        const uint8_t* bytes = row.dataPtr();
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = context.reader.getThroughPalette(bytes, x, context.imagePalette);
            quantizer.AddColor(static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                               static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24));
        }
        if (r % kFirstPassMeterEvery == 0)
            acedSetStatusBarProgressMeterPos(static_cast<int>(context.progressScale * r));
    }
}

// Two colours: a new bitonal image whose ink is the pixels nearest the darker entry.
// `greyLevels`: the entries are grey levels, held in their red byte.
int32_t ConvertToBitonal(Atil::Image& image, ReductionContext& context, bool greyLevels,
                         std::unique_ptr<Atil::RowProviderInterface> source) {
    context.writer = RowPixelAccessor(1, 0);
    if (context.paletteCount >= 2) {
        context.darkIndex = DarkerEntry(context.palette);
    } else {
        // One colour: black when it is darker than mid-grey, else white.
        const PaletteEntry& only = context.palette[0];
        const int32_t brightness = greyLevels ? only.red : EntryLuminance(only);
        context.darkIndex = context.paletteCount == 1 && brightness < kMidGrey ? 0 : kNoInk;
    }
    std::unique_ptr<Atil::Image> bitonal(Reduce2Bitonal(image.size()));
    if (!bitonal) return 0;
    try {
        std::unique_ptr<Atil::RowProviderInterface> blank(
            bitonal->read(bitonal->size(), Atil::Offset{0, 0}));
        Atil::DataBuffer sourceRow(source->bytesPerRow());
        context.rowBuffer = &sourceRow;
        context.sourcePipe = source.get();
        auto filter = std::make_unique<CGABitonalFilter>(blank.release(), &context);
        if (!CheckRowProvider(filter.get(), " Reduce2Bitonal")) {
            acutPrintf(L"\n ColorReduction - Cannot paste updated image\n");
            return 0;
        }
        bitonal->paste(filter.release(), Atil::Offset{0, 0}, false);
        context.sourcePipe = nullptr;
        context.rowBuffer = nullptr;
        image = *bitonal;
        return 1;
    } catch (const Atil::Exception& e) {
        acutPrintf(L"\n\n %hs\n", e.what());
    } catch (...) {
        acutPrintf(L"\n Unknown error in ColorReduction while processing bitonal image\n");
    }
    return 0;
}

// N colours: every pixel mapped in place; a palette image gets the new colours first.
int32_t MapToPalette(Atil::Image& image, ReductionContext& context, bool paletteImage,
                     std::unique_ptr<Atil::RowProviderInterface> source) {
    try {
        auto filter = std::make_unique<CGAReductionFilter>(source.release(), &context);
        if (!filter->isValid()) {
            acutPrintf(L"\n ColorReduction - Cannot paste updated image\n");
            return 0;
        }
        image.paste(filter.release(), Atil::Offset{0, 0}, false);
    } catch (const Atil::Exception& e) {
        acutPrintf(L"\n\n ColorReduction : %hs\n", e.what());
        return 0;
    }
    if (paletteImage && image.dataModel().dataModelType() == Atil::DataModel::kRgbPaletteModel) {
        Atil::RgbColor colours[kPaletteEntryCount] = {};
        for (int32_t k = 0; k < context.paletteCount; ++k)
            colours[k] = ColourOfEntry(context.palette[k]);
        std::unique_ptr<Atil::DataModel> model(image.dataModel().clone());
        static_cast<Atil::RgbPaletteModel&>(*model).setEntries(0, context.paletteCount, colours);
        image.setDataModel(*model);
    }
    return 1;
}

}  // namespace

int32_t EntryLuminance(const PaletteEntry& e) {
    return (30 * e.red + 59 * e.green + 11 * e.blue) / 100;
}

int32_t DarkerEntry(const PaletteEntry* entries) {
    return EntryLuminance(entries[0]) > EntryLuminance(entries[1]) ? 1 : 0;
}

Atil::Image* Reduce2Bitonal(const Atil::Size& size) {
    try {
        Atil::ImagePixel clear(Atil::ImagePixel::kDefaultType);
        clear.setToZero();
        auto image =
            std::make_unique<Atil::Image>(size, Atil::BitonalModel(), clear, kBitonalTileSizeCode);
        image->clear();
        return image.release();
    } catch (const Atil::Exception& e) {
        acutPrintf(L"\n\n %hs\n", e.what());
    } catch (...) {
    }
    ReportError(kErrorAllocation);
    return nullptr;
}

int32_t ColorReduction(const ColourReductionJob& job) {
    if (!job.image || !job.image->isValid()) {
        acutPrintf(L"\n pImage not valid\n");
        return 0;
    }
    if (!DepthFitsImage(job.colorDepth, *job.image)) {
        acutPrintf(L"\n ColorReduction - Colour depth %d cannot be reduced\n", job.colorDepth);
        return 0;
    }
    if (job.wantedColors < 1) {
        acutPrintf(L"\n ColorReduction - No colours wanted\n");
        return 0;
    }
    Atil::Image& image = *job.image;
    const int32_t height = image.size().height;
    const bool paletteImage = job.organization == kPaletteOrganization;

    ReductionContext context;
    context.twoColors = job.wantedColors < kBitonalLimit ? 1 : 0;
    Atil::RgbColor imagePalette[kPaletteEntryCount];
    ReadImagePalette(image, paletteImage, imagePalette);
    context.imagePalette = imagePalette;
    context.reader = context.writer =
        RowPixelAccessor(job.colorDepth, paletteImage ? uint8_t{1} : uint8_t{0});
    context.progressScale = height > 0 ? static_cast<double>(kMeterRange) / height : 0.0;

    CQuantizer quantizer(job.wantedColors, kColorBits);
    {
        auto pipe = OpenWholeImage(image, " ColorReduction");
        if (!pipe) return 0;
        StatusMeter meter(job.progressLabel, kMeterRange);
        FeedQuantizer(*pipe, context, height, quantizer);
    }
    auto source = OpenWholeImage(image, " ColorReduction");
    if (!source) return 0;

    uint8_t bytes[kPaletteEntryCount * CQuantizer::kBytesPerEntry] = {};
    quantizer.GetPalette(bytes);
    PaletteEntry palette[kPaletteEntryCount];
    for (int32_t i = 0; i < kPaletteEntryCount; ++i) {
        const uint8_t* b = bytes + i * CQuantizer::kBytesPerEntry;
        palette[i] = PaletteEntry{b[0], b[1], b[2], b[3]};
    }
    context.palette = palette;
    context.paletteCount = static_cast<int32_t>(
        std::min<uint32_t>(quantizer.GetColorCount(), static_cast<uint32_t>(job.wantedColors)));

    StatusMeter meter(job.progressLabel, kMeterRange);
    if (context.twoColors)
        return ConvertToBitonal(image, context, !paletteImage && job.colorDepth == 8,
                                std::move(source));
    return MapToPalette(image, context, paletteImage, std::move(source));
}
