// The colour separation record; see colour_separation_data.h.
#include "colour/colour_separation_data.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

namespace {

constexpr uint16_t kPaletteVersion = 0x300;
// The palette block has room for two entries more than the colours.
constexpr int32_t kSpareEntries = 2;
constexpr std::wstring_view kRefusedNameCharacters = L"\\/:*?<>\"|";

}  // namespace

int32_t CColorSepData::Init(int32_t colors, int32_t groups, const uint32_t* counts) {
    Reset();
    colorCount = std::max(colors, 0);
    groupCount = std::max(groups, 0);
    pixelCounts = counts;
    perGroupLayers = 0;
    try {
        auto block = std::make_unique<SeparationPalette>();
        block->version = kPaletteVersion;
        block->count = static_cast<uint16_t>(colorCount);
        block->entries.resize(static_cast<size_t>(colorCount + kSpareEntries));
        colorGroup.assign(static_cast<size_t>(colorCount), kNoGroup);
        groupNames.clear();
        for (int32_t n = 0; n < groupCount; ++n) groupNames.push_back(std::to_wstring(n + 1));
        palette = block.release();
    } catch (const std::exception&) {
        Reset();
        return 0;
    }
    return 1;
}

void CColorSepData::Reset() {
    delete palette;
    palette = nullptr;
    groupNames.clear();
    layerNames.clear();
    colorGroup.clear();
    groupLayer.clear();
    pixelCounts = nullptr;
}

int32_t CColorSepData::PrepareGroupLayers() {
    if (layerNames.empty()) return 0;
    if (layerNames.size() == 1) return 1;
    perGroupLayers = 1;
    groupLayer.assign(static_cast<size_t>(groupCount), 0);
    return 1;
}

int32_t CColorSepData::GetColorGroup(int32_t color) const {
    return ColorInRange(color) ? colorGroup[static_cast<size_t>(color)] : kNoGroup;
}

int32_t CColorSepData::SetColorGroup(int32_t color, int32_t group) {
    if (!ColorInRange(color)) return 0;
    colorGroup[static_cast<size_t>(color)] = group;
    return 1;
}

int32_t CColorSepData::AssignAllColors(int32_t group) {
    if (!GroupInRange(group)) return 0;
    std::fill(colorGroup.begin(), colorGroup.end(), group);
    return 1;
}

int32_t CColorSepData::AssignFreeColors(int32_t group) {
    if (!GroupInRange(group)) return 0;
    for (int32_t& g : colorGroup)
        if (g == kNoGroup) g = group;
    return 1;
}

int32_t CColorSepData::ReleaseGroupColors(int32_t group) {
    if (!GroupInRange(group)) return 0;
    for (int32_t& g : colorGroup)
        if (g == group) g = kNoGroup;
    return 1;
}

int32_t CColorSepData::CountGroupColors(int32_t group) const {
    if (!GroupInRange(group)) return 0;
    return static_cast<int32_t>(std::count(colorGroup.begin(), colorGroup.end(), group));
}

uint32_t CColorSepData::GetPixelCount(int32_t color) const {
    if (!ColorInRange(color) || !pixelCounts) return 0;
    return pixelCounts[color];
}

const wchar_t* CColorSepData::GetGroupName(int32_t group) const {
    if (!GroupInRange(group)) return nullptr;
    return groupNames[static_cast<size_t>(group)].c_str();
}

int32_t CColorSepData::SetGroupName(int32_t group, const std::wstring& name) {
    if (!GroupInRange(group)) return 0;
    groupNames[static_cast<size_t>(group)] = name;
    return 1;
}

int32_t CColorSepData::GroupNameExists(const std::wstring& name) const {
    for (int32_t g = 0; g < groupCount; ++g)
        if (groupNames[static_cast<size_t>(g)] == name) return 1;
    return 0;
}

int32_t CColorSepData::IsValidGroupName(const std::wstring& name) {
    return name.find_first_of(kRefusedNameCharacters) == std::wstring::npos ? 1 : 0;
}

int32_t CColorSepData::MakeUniqueGroupName(std::wstring& name) const {
    if (!name.empty() && !GroupNameExists(name)) return 1;
    for (int32_t k = groupCount; k <= kLastGroupNumber; ++k) {
        name = std::to_wstring(k);
        if (!GroupNameExists(name)) return 1;
    }
    return 0;
}

int32_t CColorSepData::AddGroup(std::wstring& name) {
    if (!MakeUniqueGroupName(name)) return 0;
    try {
        groupNames.push_back(name);
        if (perGroupLayers) groupLayer.push_back(0);
    } catch (const std::bad_alloc&) {
        groupNames.resize(static_cast<size_t>(groupCount));
        return 0;
    }
    ++groupCount;
    return 1;
}

int32_t CColorSepData::GetGroupLayerName(int32_t group, std::wstring& name) const {
    if (!GroupInRange(group) || layerNames.empty()) return 0;
    if (perGroupLayers) {
        const size_t i = static_cast<size_t>(groupLayer[static_cast<size_t>(group)]);
        if (i >= layerNames.size()) return 0;
        name = layerNames[i];
        return 1;
    }
    name = layerNames.front();
    return 1;
}
