// The shape interpreter: turns the definition bytes of one SHX shape into strokes and arcs,
// and the glyph matrix that places a text's glyphs.
//
// Shape units are the font's own; the interpreter multiplies them by the scale (drawing units
// per shape unit) into glyph units, y upward, relative to the origin. The glyph matrix then
// widens, slants, mirrors and rotates them, and the origin (drawing coordinates) is added. The
// strokes go to a `ShxStrokeSink`, so the interpreter itself makes no host call and draws into
// whatever the caller chooses: the raster primitives in a rasterisation run, a list in a test.
#pragma once

#include <cstdint>

#include "rasterize/raster_primitives.h"
#include "rasterize/shx_font.h"

inline constexpr int32_t kShxShapeDone = 0;
inline constexpr int32_t kShxShapeFailed = 2;

// Subshapes may nest this deep; a font whose shapes refer to each other in a loop stops here.
inline constexpr int32_t kShxMaxSubshapeDepth = 16;
// Points a shape may push on its position stack.
inline constexpr int32_t kShxPositionStackSize = 5;

// One text or shape as placed by its entity.
struct TextPlacement {
    gPoint insertion;       // drawing coordinates
    gPoint second;          // not used for drawing
    double rotation = 0.0;  // radians, counter-clockwise
    double widthFactor = 1.0;
    double height = 0.0;     // drawing units
    double obliquing = 0.0;  // radians
    int32_t backward = 0;    // 1 mirrors in x
    int32_t upsideDown = 0;  // 1 mirrors in y
};

// A point (x, y) is a row vector: (x m11 + y m21, x m12 + y m22).
struct GlyphMatrix {
    double m11 = 1.0;
    double m12 = 0.0;
    double m21 = 0.0;
    double m22 = 1.0;
};

// Current and next point, glyph units, before the matrix, relative to the origin.
struct ShapePen {
    gPoint current;
    gPoint next;
};

// Where the interpreter's strokes go. Points and centres are in drawing coordinates.
class ShxStrokeSink {
public:
    virtual ~ShxStrokeSink() = default;
    virtual int32_t Line(const gPoint& first, const gPoint& second) = 0;
    // A counter-clockwise arc from stangle to endangle (radians); equal angles are a full
    // circle. `bulge` is set for the bulge arcs of codes 12 and 13.
    virtual int32_t Arc(const RasterArc& arc, bool bulge) = 0;
    // Code 0 ends the shape: 0, or the status of sending collected strokes.
    virtual int32_t End() { return kShxShapeDone; }
    // Every exit of a shape, normal or failing.
    virtual void Leave() {}
    // A fault inside the shape (stack, nesting, scale); the message is the sink's to show.
    virtual void Report(int32_t /*prompt*/) {}
};

GlyphMatrix MultiplyGlyphMatrix(const GlyphMatrix& a, const GlyphMatrix& b);
GlyphMatrix BuildGlyphMatrix(const TextPlacement& placement);
gPoint TransformGlyphPoint(const gPoint& point, const GlyphMatrix& matrix);

// A stroke between two glyph points: both are transformed by the matrix and moved by the origin
// before the sink draws them. kShxShapeDone, or kShxShapeFailed when the sink could not draw.
int32_t DrawGlyphLine(const gPoint& from, const gPoint& to, const GlyphMatrix& matrix,
                      const gPoint& origin, ShxStrokeSink& sink);

// Draws one shape. `scale` is drawing units per shape unit and may be changed by the shape;
// `pen` ends at the shape's final point. `verticalText` 1 obeys the vertical-only commands.
int32_t ShxDrawShape(ShxFont* font, ShxShapeBytes bytes, const gPoint& origin,
                     const GlyphMatrix& matrix, ShapePen& pen, double& scale, double rotation,
                     int32_t verticalText, ShxStrokeSink& sink, int32_t depth = 0);

// The sink of a rasterisation run: lines through RasterDrawLine, arcs and circles through
// RasterDrawArc and RasterDrawCircle, with a pen width in pixels and an optional point transform.
class ShxRasterSink : public ShxStrokeSink {
public:
    ShxRasterSink(double penWidth, PointTransform transform)
        : penWidth_(penWidth), transform_(transform) {}
    int32_t Line(const gPoint& first, const gPoint& second) override;
    int32_t Arc(const RasterArc& arc, bool bulge) override;
    int32_t End() override;
    void Leave() override;

private:
    double penWidth_;
    PointTransform transform_;
};
