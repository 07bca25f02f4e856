// Moving the content of a picture inside its own frame.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// Moves the content by dx columns and dy rows (negative: left, up), one axis after the other,
// through whole-tile slot moves and bit shifts. Pixels moved past an edge are lost and the
// vacated area is white; the pixels of edge tiles beyond the width and height never come into
// view. A displacement at least the width or height clears the picture. 1 on success; 0 with
// error 3 (under "TranslateLeftTPicture") while the picture records undo, nothing changed; 0 with
// error 1 when a tile cannot be had, the content then partly moved.
int TranslateTPicture(TPicture* picture, int32_t dx, int32_t dy);

}  // namespace zun::kestrix
