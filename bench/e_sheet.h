// The E sheet for the benchmarks: read once with Leptonica as a flat 1 bpp image, and copied into
// a tiled picture. Its file comes from ZUN_E_SHEET (bench/run sets it).
#pragma once

#include <leptonica/allheaders.h>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::bench {

struct ESheet {
    PIX* pix = nullptr;                         // the flat reference image
    zun::kestrix::TPicture* picture = nullptr;  // the same pixels as a tiled picture
};

// The sheet, loaded on the first call; null members when ZUN_E_SHEET is unset or unreadable.
const ESheet& TheESheet();

// A copy of a 1 bpp image as a tiled picture, with its resolution; null when it cannot be had.
zun::kestrix::TPicture* PictureFromPix(PIX* pix);

}  // namespace zun::bench
