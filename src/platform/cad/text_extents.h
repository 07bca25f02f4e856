// How much room a line of text takes in the drawing: the advance of its characters at its height
// and how far its glyphs reach along, above and below the baseline. A style that names a
// TrueType face is measured with that face, sized as the rasteriser renders it (a cell of 1.625
// and an average character width of 0.62 text heights), and reaches from its descent to its
// ascent; an SHX style is measured with the glyphs of its font file (shx_glyph_boxes.h), and
// reaches exactly as far as they draw. A style whose font the host cannot read is taken at 0.6
// text heights a character, reaching one text height up and a third of it down (the descenders
// of the stroke fonts). Advances follow the width factor.
#pragma once

#include <string>

#include "platform/cad/database.h"

namespace zun::cad {

inline constexpr double kEstimatedAdvancePerHeight = 0.6;
inline constexpr double kEstimatedDescentPerHeight = 1.0 / 3.0;

struct TextLineMetrics {
    double advance = 0;
    double ascent = 0;   // above the baseline
    double descent = 0;  // below the baseline, positive
    double left = 0;     // where the glyphs begin and end along the baseline
    double right = 0;
};

TextLineMetrics MeasureTextLine(const AcDbDatabase* database, const std::wstring& styleName,
                                const std::wstring& text, double height, double widthFactor);
double TextLineAdvance(const AcDbDatabase* database, const std::wstring& styleName,
                       const std::wstring& text, double height, double widthFactor);

}  // namespace zun::cad
