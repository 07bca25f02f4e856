// The data models of the imaging library; see data_model.h.
#include "platform/imaging/data_model.h"

#include <algorithm>

namespace Atil {

namespace {
constexpr std::uint32_t kMidGrey = 128;
}

std::uint32_t Luminance(RgbColor color) {
    const std::uint32_t r = color & 255, g = (color >> 8) & 255, b = (color >> 16) & 255;
    return (30 * r + 59 * g + 11 * b) / 100;
}

std::int64_t DataModel::bytesPerRow(std::int32_t width) const {
    if (width <= 0) return 0;
    switch (dataModelType()) {
        case kBitonalModel:
            return (static_cast<std::int64_t>(width) + 7) / 8;
        case kRgbModel:
            return static_cast<std::int64_t>(width) * 4;
        default:
            return width;
    }
}

bool DataModel::sameLayout(const DataModel& other) const {
    if (dataModelType() != other.dataModelType()) return false;
    if (dataModelType() != kRgbPaletteModel) return true;
    const auto& a = static_cast<const RgbPaletteModel&>(*this);
    const auto& b = static_cast<const RgbPaletteModel&>(other);
    if (a.numEntries() != b.numEntries()) return false;
    std::vector<RgbColor> x(static_cast<std::size_t>(a.numEntries())), y(x.size());
    a.getEntries(0, a.numEntries(), x.data());
    b.getEntries(0, b.numEntries(), y.data());
    return x == y;
}

RgbColor GrayModel::colorOf(std::uint32_t stored) const {
    const std::uint32_t v = stored & 255;
    return MakeRgbColor(v, v, v);
}

std::uint32_t GrayModel::storedOf(RgbColor color) const {
    return Luminance(color);
}

RgbColor BitonalModel::colorOf(std::uint32_t stored) const {
    return stored ? MakeRgbColor(0, 0, 0) : MakeRgbColor(255, 255, 255);
}

std::uint32_t BitonalModel::storedOf(RgbColor color) const {
    return Luminance(color) < kMidGrey ? 1 : 0;
}

RgbPaletteModel::RgbPaletteModel(std::int32_t entries)
    : entries_(static_cast<std::size_t>(std::clamp(entries, 1, 256)), MakeRgbColor(0, 0, 0)) {}

RgbColor RgbPaletteModel::colorOf(std::uint32_t stored) const {
    return stored < entries_.size() ? entries_[stored] : MakeRgbColor(0, 0, 0);
}

std::uint32_t RgbPaletteModel::storedOf(RgbColor color) const {
    std::uint32_t best = 0;
    std::int64_t bestDistance = -1;
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        std::int64_t d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::int64_t delta = static_cast<std::int64_t>((color >> shift) & 255) -
                                       static_cast<std::int64_t>((entries_[i] >> shift) & 255);
            d += delta * delta;
        }
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void RgbPaletteModel::getEntries(std::int32_t start, std::int32_t count, RgbColor* out) const {
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t at = static_cast<std::int64_t>(start) + i;
        if (at < 0 || at >= numEntries()) break;
        out[i] = entries_[static_cast<std::size_t>(at)];
    }
}

void RgbPaletteModel::setEntries(std::int32_t start, std::int32_t count, const RgbColor* in) {
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t at = static_cast<std::int64_t>(start) + i;
        if (at < 0 || at >= numEntries()) break;
        entries_[static_cast<std::size_t>(at)] = in[i];
    }
}

}  // namespace Atil
