// PNGOUT: writes a picture of the drawing as a PNG image (colour, 8 bits a channel), as a
// viewer shows it on white paper: the extents of what is drawn with a small margin, raster
// images first in draw order (an image whose file cannot be read shows its outline in grey),
// then every other entity in its colour and linetype, text as its glyphs, antialiased. A
// drawing with nothing to show is refused rather than pictured blank.
#pragma once

namespace zun::zuncad {

void RegisterPngOut();

}  // namespace zun::zuncad
