// The working object of the colour-image commands: one raster image entity of the drawing and its
// definition, with the definition's geometry and file names, its image opened only inside one
// operation, and the colours counted into the tables that the reduction, the separation and its
// dialogs read. A command makes one on its stack, calls Init, counts, reduces or separates, and
// lets it go; anything still open is closed by the destructor.
#pragma once

#include <cstdint>

#include "colour/colour_count.h"
#include "colour/colour_image_names.h"
#include "platform/cad/database_image.h"
#include "platform/imaging/image.h"

class CIsmColorImage {
public:
    CIsmColorImage() = default;
    virtual ~CIsmColorImage();
    CIsmColorImage(const CIsmColorImage&) = delete;
    CIsmColorImage& operator=(const CIsmColorImage&) = delete;

    // 1 when the entity and its definition were read and the image could be opened (and closed
    // again); 0 with a message otherwise.
    int32_t Init(AcDbObjectId entity);
    // Opens the definition for write and its image; 1 when `image` is usable.
    int32_t _openReadImage();
    void CloseImage();
    // The number of colours (2 for a bitonal image), 0 for an uncounted depth or a failure.
    int32_t CountImageColors();
    // Reduces the definition's image to at most `wanted` colours and marks it modified; 1 or 0.
    int32_t Reduce(int32_t wanted);

    AcDbObjectId imageId;
    AcDbObjectId imageDefId;
    ColourCounts counts;     // colorCount, paletteSize and the three colour tables
    int32_t imageCount = 0;  // bitonal images the separation makes
    int32_t width = 0, height = 0;
    int32_t colorDepth = 0;  // as the definition reports it: 1, 8, 24 or 32
    ColorImageNames names;
    double mmPerPixel[2] = {};
    int32_t resolutionUnits = 0;
    double definitionSize[2] = {};
    double resolution = 0;                  // dots per resolution unit
    int32_t organization = 0;               // 0 bitonal, 1 palette, 2 grey or direct colour
    Atil::Image* image = nullptr;           // while open; the definition's
    AcDbRasterImageDef* openDef = nullptr;  // open for write with its image

private:
    void Reset();
};
