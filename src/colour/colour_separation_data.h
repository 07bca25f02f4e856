// The record a colour separation carries through its two dialogs: the colours of the image with
// their pixel counts and palette, the group each colour belongs to (one group per bitonal output
// image), the group names, and the layers offered to the groups. The dialogs edit it in place;
// the separation reads it back after the second dialog is accepted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One palette entry as the dialogs paint it.
struct SeparationPaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// The palette block: a version word, the entry count, then the entries.
struct SeparationPalette {
    uint16_t version = 0;
    uint16_t count = 0;
    std::vector<SeparationPaletteEntry> entries;
};

inline constexpr int32_t kNoGroup = -1;
// Group numbers chosen for unnamed groups stop here.
inline constexpr int32_t kLastGroupNumber = 511;

class CColorSepData {
public:
    CColorSepData() = default;
    virtual ~CColorSepData() { Reset(); }
    CColorSepData(const CColorSepData&) = delete;
    CColorSepData& operator=(const CColorSepData&) = delete;

    // `colors` colours without a group and `groups` groups named "1", "2"...; the pixel counts
    // are borrowed. 1, or 0 when the palette block cannot be made.
    int32_t Init(int32_t colors, int32_t groups, const uint32_t* counts);
    void Reset();
    // 0 without layer names; 1 with one; with more, every group gets its own layer choice.
    int32_t PrepareGroupLayers();

    int32_t GetColorGroup(int32_t color) const;
    int32_t SetColorGroup(int32_t color, int32_t group);
    int32_t AssignAllColors(int32_t group);
    int32_t AssignFreeColors(int32_t group);
    int32_t ReleaseGroupColors(int32_t group);
    int32_t CountGroupColors(int32_t group) const;
    uint32_t GetPixelCount(int32_t color) const;

    const wchar_t* GetGroupName(int32_t group) const;
    int32_t SetGroupName(int32_t group, const std::wstring& name);
    int32_t GroupNameExists(const std::wstring& name) const;
    static int32_t IsValidGroupName(const std::wstring& name);
    // Keeps a new, non-empty name; otherwise the first free number from groupCount on.
    int32_t MakeUniqueGroupName(std::wstring& name) const;
    int32_t AddGroup(std::wstring& name);
    int32_t GetGroupLayerName(int32_t group, std::wstring& name) const;

    bool ColorInRange(int32_t color) const { return color >= 0 && color < colorCount; }
    bool GroupInRange(int32_t group) const { return group >= 0 && group < groupCount; }

    int32_t colorCount = 0;
    SeparationPalette* palette = nullptr;  // owned; null until Init
    std::vector<int32_t> colorGroup;
    int32_t groupCount = 0;
    std::vector<std::wstring> groupNames;
    int32_t perGroupLayers = 0;
    std::vector<std::wstring> layerNames;
    std::vector<int32_t> groupLayer;  // with perGroupLayers: an index into layerNames per group
    const uint32_t* pixelCounts = nullptr;  // borrowed from the colour image
};
