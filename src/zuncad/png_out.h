// PNGOUT: writes the screen as a PNG image (grey, 8 bits). The "screen" shows the drawing's
// extents (its limits when it is empty) on a white ground: raster images first, in draw order,
// with their pixels (an image whose file cannot be read shows its outline in grey), then every
// other entity in black, drawn from the strokes the database gives for it.
#pragma once

namespace zun::zuncad {

void RegisterPngOut();

}  // namespace zun::zuncad
