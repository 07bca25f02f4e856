// How far a line of text in an SHX font reaches: the host reads the font file that the text's
// style names (a shapes font or a unifont, found on the support path) and follows the pen of
// each character's shape, so that a text's extents are those of the glyphs the drawing shows
// rather than an estimate. Bigfonts are not read here; their texts are estimated by the caller.
#pragma once

#include <string>

namespace zun::cad {

// The line's box in drawing units, from the start of its baseline: x along the baseline (width
// factor applied), y up from it.
struct ShxLineBox {
    double advance = 0;  // where the pen ends
    bool inked = false;  // false for a line of spaces only
    double left = 0, right = 0, bottom = 0, top = 0;
};

// Measures the text (with its %% codes and \U+ escapes) in the font file at `path`; false when
// the file is no shapes font or unifont, or the font has no metrics.
bool MeasureShxLine(const std::string& path, const std::wstring& text, double height,
                    double widthFactor, ShxLineBox* box);

// The full path of the font file a style names (".shx" completed; FONTALT, then simplex, when it
// is not found), or empty.
std::string FindShxFontFile(const std::wstring& name);

}  // namespace zun::cad
