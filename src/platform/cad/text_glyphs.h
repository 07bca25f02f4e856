// The glyphs of a single-line text in a vector (SHX) font, for pictures of the drawing. The host
// reads TrueType faces itself but has no reader of SHX fonts; a module that has one lends it
// here while it is loaded, and takes it back when it goes.
//
// The strokes are polylines in the text's own frame: x along the baseline from the text's
// start, y up, in drawing units; the caller places and turns them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/cad/database_geometry.h"

namespace zun::cad {

struct ShxTextRequest {
    std::wstring shown;  // the text as the entity holds it, codes and all
    std::wstring font;   // the style's font file and bigfont file, as the style names them
    std::wstring bigfont;
    bool vertical = false;
    double height = 0;
    double widthFactor = 1;
    double oblique = 0;  // radians
    bool backward = false, upsideDown = false;
    double tolerance = 0;  // how far a chord may stray from a glyph's arc
};

// Fills `strokes` with the glyphs; false when the fonts cannot be had.
using ShxTextStroker =
    std::function<bool(const ShxTextRequest& request, std::vector<AcGePoint3dArray>& strokes)>;

// Lends a stroker; an empty one takes it back.
void LendShxTextStroker(ShxTextStroker stroker);
// False when no stroker is lent or it cannot draw the text.
bool StrokeShxText(const ShxTextRequest& request, std::vector<AcGePoint3dArray>& strokes);

}  // namespace zun::cad
