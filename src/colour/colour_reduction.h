// Colour reduction: the colours of a colour image are replaced, in place, by at most N colours
// that the octree quantizer chooses. With N of 3 or more every pixel takes its nearest palette
// colour (a palette image keeps its palette and gets the new colours as its first entries); with
// N of 2 or less the image becomes bitonal, the pixels nearest the darker colour black.
//
// Two passes over the rows: the first feeds every pixel to the quantizer, the second maps every
// pixel inside the imaging library's paste, through the reduction filters of the image code.
#pragma once

#include <cstdint>

#include "image/reduction_filters.h"
#include "platform/cad/database.h"
#include "platform/imaging/image.h"

struct ColourReductionJob {
    Atil::Image* image = nullptr;  // the definition's image; the result replaces its content
    int32_t organization = 0;      // the definition's: 1 palette, 2 grey, above direct colour
    int32_t colorDepth = 0;        // the definition's: 8, 24 or 32
    int32_t wantedColors = 0;
    const ACHAR* progressLabel = L"";  // the status-bar meter's label
};

// 1 when the image was reduced; 0, with a message on the command line, when it was left as it was.
int32_t ColorReduction(const ColourReductionJob& job);

// A new cleared bitonal image of the size; null, with error 1 reported, when it cannot be made.
Atil::Image* Reduce2Bitonal(const Atil::Size& size);

// The index (0 or 1) of the darker of the first two entries; an equal pair gives 0.
int32_t DarkerEntry(const PaletteEntry* entries);
// The brightness of an entry with the weights 30, 59 and 11 (integer division).
int32_t EntryLuminance(const PaletteEntry& entry);
