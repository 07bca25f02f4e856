// Counting the colours of a colour image: the colours its pixels use, with how many pixels each
// has, for the reduction, the separation and its dialogs. A palette image is counted by palette
// index; a direct-colour image by stored value, alpha included, up to a limit beyond which the
// count means "this many or more".
#pragma once

#include <cstdint>

#include "platform/imaging/image.h"

// Counting stops at this many colours.
constexpr int32_t kMaxCountedColors = 260;
constexpr int32_t kPaletteEntries = 256;

struct ColourCounts {
    int32_t colorCount = 0;
    int32_t paletteSize = 0;
    uint32_t pixelCounts[kMaxCountedColors] = {};
    // Palette entries of palette images (red in the lowest byte), stored values otherwise.
    uint32_t colors[kMaxCountedColors] = {};
    int32_t paletteIndex[kMaxCountedColors] = {};
};

// Histogram of the palette indices of a palette image, the used ones packed to the front in index
// order. 1, or 0 when the image cannot be read.
int32_t CountPaletteImageColors(const Atil::Image& image, ColourCounts& counts);
// The distinct stored values of a direct-colour image in order of appearance; the count (at most
// kMaxCountedColors), or 0 when the image cannot be read.
int32_t CountColors(const Atil::Image& image, ColourCounts& counts);
// Counts by the image's kind: 2 for organization 0 or depth 1 without reading, 0 for depths other
// than 8, 24 and 32 or a failed count, else the number of colours.
int32_t CountImageColors(const Atil::Image& image, int32_t organization, int32_t colorDepth,
                         ColourCounts& counts);
