// Painting one span of a picture row straight into its tile words: the common last step of the
// line, fat-line, polygon and circle drawing. The span is cut to the picture first, so callers may
// pass any columns and rows.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// Paints columns first..last (inclusive) of the row in the colour (1 black, any other white), cut
// to the picture; a span wholly outside changes nothing. A marker of the other colour first becomes
// a tile of that colour (keeping its saved mark). 1, or 0 when a tile cannot be had (error 1,
// reported by AllocTPictureTile).
int PaintSpanClipped(TPicture* picture, int64_t row, int64_t first, int64_t last, int32_t colour);

// The refusal of every drawing and whole-picture operation while the picture records undo: error 3
// under `name`. Returns true when refused.
bool RefuseWhileRecording(const TPicture* picture, const char* name);

}  // namespace zun::kestrix
