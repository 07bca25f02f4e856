// The SHX shape interpreter.
//
// A shape is a byte program. Bytes 0 to 14 are commands, which take their arguments from the
// following bytes; any other byte is a vector: its high four bits are a length, its low four bits
// one of sixteen directions around the compass. The pen starts down at the origin. Moves and
// vectors advance the current point by a multiple of the scale and draw when the pen is down;
// arcs are given either by octants (a radius, a start octant and a count of 45-degree steps, with
// a fine offset in 1/256 of an octant for code 11) or by a chord and a bulge (the bulge's
// magnitude over 127 is the tangent of a quarter of the included angle, as in polylines).
//
// Arc octant bytes keep their direction in the top bit and the octants in the low seven bits:
// 0x12 is two octants counter-clockwise from octant 1, 0x92 the same clockwise. All other signed
// arguments are two's complement.
//
// Glyph arcs keep their radius whatever the matrix does: a wide or slanted glyph stretches its
// straight strokes and moves its arc centres, but its arcs stay circular.
//
// A shape never reads past the end of its definition: a command whose arguments are missing
// stops the shape as a failure, and the end of the bytes at a command boundary ends it.
#include "rasterize/shx_shape.h"

#include <cmath>
#include <numbers>

#include "toolkit/kestrix/geometry/geo.h"

namespace {

using zun::kestrix::geoAngleAboutCenter;
using zun::kestrix::geoNormalizeAngle;
using zun::kestrix::geoPoint;

enum ShapeCode : uint8_t {
    kEndOfShape = 0,
    kPenDown = 1,
    kPenUp = 2,
    kDivideScale = 3,
    kMultiplyScale = 4,
    kPushPosition = 5,
    kPopPosition = 6,
    kSubshape = 7,
    kOneMove = 8,
    kMoves = 9,
    kOctantArc = 10,
    kFractionalArc = 11,
    kOneBulgeArc = 12,
    kBulgeArcs = 13,
    kVerticalOnly = 14,
};

constexpr double kOctant = std::numbers::pi / 4.0;
constexpr double kOctantFraction = 256.0;  // code 11 offsets count 1/256 of an octant
constexpr double kBulgeUnit = 127.0;
constexpr uint8_t kOctantClockwise = 0x80;
constexpr uint8_t kOctantMagnitude = 0x7f;
constexpr int32_t kExtendedSubshapeBelow = 256;  // numbers below this move the pen on

constexpr gPoint kVectorDirections[16] = {
    {1, 0},  {1, 0.5},   {1, 1},   {0.5, 1},   {0, 1},  {-0.5, 1}, {-1, 1}, {-1, 0.5},
    {-1, 0}, {-1, -0.5}, {-1, -1}, {-0.5, -1}, {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5}};

// The state of one call of the interpreter.
class ShapeRun {
public:
    ShapeRun(ShxFont* font, ShxShapeBytes bytes, const gPoint& origin, const GlyphMatrix& matrix,
             ShapePen& pen, double& scale, double rotation, int32_t verticalText,
             ShxStrokeSink& sink, int32_t depth)
        : font_(font),
          bytes_(bytes),
          origin_(origin),
          matrix_(matrix),
          pen_(pen),
          scale_(scale),
          rotation_(rotation),
          vertical_(verticalText == 1),
          sink_(sink),
          depth_(depth) {}

    int32_t Run();

private:
    bool Next(uint8_t& byte) {
        if (at_ >= bytes_.size) return false;
        byte = bytes_.data[at_++];
        return true;
    }
    bool NextSigned(double& value) {
        uint8_t byte;
        if (!Next(byte)) return false;
        value = static_cast<int8_t>(byte);
        return true;
    }
    // The effect of a command is suppressed when it is marked vertical-only in horizontal text.
    bool Acting() const { return !skip_; }

    int32_t Command(uint8_t code);
    int32_t Move(double dx, double dy);
    int32_t OctantArc();
    int32_t FractionalArc();
    int32_t BulgeArc(double dx, double dy, double bulge);
    int32_t DrawGlyphArc(double start, double end, double radius, bool clockwise);
    int32_t Subshape();
    int32_t Fail(int32_t prompt = 0) {
        if (prompt != 0) sink_.Report(prompt);
        return kShxShapeFailed;
    }

    ShxFont* font_;
    ShxShapeBytes bytes_;
    int32_t at_ = 0;
    gPoint origin_;
    GlyphMatrix matrix_;
    ShapePen& pen_;
    double& scale_;
    double rotation_;
    bool vertical_;
    ShxStrokeSink& sink_;
    int32_t depth_;
    bool penDown_ = true;
    bool skip_ = false;
    gPoint stack_[kShxPositionStackSize];
    int32_t stackCount_ = 0;
};

int32_t ShapeRun::Run() {
    uint8_t code;
    while (Next(code)) {
        if (code == kEndOfShape) return sink_.End();
        const bool marked = skip_;
        skip_ = code != kVerticalOnly && marked && !vertical_;
        const int32_t result = Command(code);
        if (result != kShxShapeDone) return result;
        skip_ = code == kVerticalOnly;
    }
    return kShxShapeDone;
}

int32_t ShapeRun::Command(uint8_t code) {
    uint8_t byte;
    double dx, dy, bulge;
    switch (code) {
        case kPenDown:
            if (Acting()) penDown_ = true;
            return kShxShapeDone;
        case kPenUp:
            if (Acting()) penDown_ = false;
            return kShxShapeDone;
        case kDivideScale:
            if (!Next(byte)) return Fail(shxprompt::kShortDefinition);
            if (!Acting()) return kShxShapeDone;
            if (byte == 0) return Fail(shxprompt::kShortDefinition);  // a corrupt scale
            scale_ /= byte;
            return kShxShapeDone;
        case kMultiplyScale:
            if (!Next(byte)) return Fail(shxprompt::kShortDefinition);
            if (Acting()) scale_ *= byte;
            return kShxShapeDone;
        case kPushPosition:
            if (!Acting()) return kShxShapeDone;
            if (stackCount_ == kShxPositionStackSize) return Fail(shxprompt::kStackOverflow);
            stack_[stackCount_++] = pen_.current;
            return kShxShapeDone;
        case kPopPosition:
            if (!Acting()) return kShxShapeDone;
            if (stackCount_ == 0) return Fail(shxprompt::kStackUnderflow);
            pen_.current = stack_[--stackCount_];
            return kShxShapeDone;
        case kSubshape:
            return Subshape();
        case kOneMove:
            if (!NextSigned(dx) || !NextSigned(dy)) return Fail(shxprompt::kShortDefinition);
            return Acting() ? Move(dx, dy) : kShxShapeDone;
        case kMoves:
            while (true) {
                if (!NextSigned(dx) || !NextSigned(dy)) return Fail(shxprompt::kShortDefinition);
                if (dx == 0 && dy == 0) return kShxShapeDone;
                if (!Acting()) continue;
                if (const int32_t result = Move(dx, dy); result != kShxShapeDone) return result;
            }
        case kOctantArc:
            return OctantArc();
        case kFractionalArc:
            return FractionalArc();
        case kOneBulgeArc:
            if (!NextSigned(dx) || !NextSigned(dy) || !NextSigned(bulge))
                return Fail(shxprompt::kShortDefinition);
            return Acting() ? BulgeArc(dx, dy, bulge) : kShxShapeDone;
        case kBulgeArcs:
            while (true) {
                if (!NextSigned(dx) || !NextSigned(dy)) return Fail(shxprompt::kShortDefinition);
                if (dx == 0 && dy == 0) return kShxShapeDone;
                if (!NextSigned(bulge)) return Fail(shxprompt::kShortDefinition);
                if (!Acting()) continue;
                if (const int32_t result = BulgeArc(dx, dy, bulge); result != kShxShapeDone)
                    return result;
            }
        case kVerticalOnly:
            return kShxShapeDone;
        default: {
            const gPoint direction = kVectorDirections[code & 0x0f];
            const double length = code >> 4;
            return Acting() ? Move(length * direction.x, length * direction.y) : kShxShapeDone;
        }
    }
}

int32_t ShapeRun::Move(double dx, double dy) {
    pen_.next = {pen_.current.x + dx * scale_, pen_.current.y + dy * scale_};
    if (penDown_ &&
        DrawGlyphLine(pen_.current, pen_.next, matrix_, origin_, sink_) != kShxShapeDone)
        return kShxShapeFailed;
    pen_.current = pen_.next;
    return kShxShapeDone;
}

// Start octant and octant count of an octant byte, and its direction.
struct Octants {
    int32_t start = 0;
    int32_t count = 0;
    bool clockwise = false;
};

Octants DecodeOctants(uint8_t byte) {
    const uint8_t magnitude = byte & kOctantMagnitude;
    return {magnitude >> 4, magnitude & 0x0f, (byte & kOctantClockwise) != 0};
}

int32_t ShapeRun::OctantArc() {
    uint8_t radius, octantByte;
    if (!Next(radius) || !Next(octantByte)) return Fail(shxprompt::kShortDefinition);
    if (!Acting()) return kShxShapeDone;
    const Octants octants = DecodeOctants(octantByte);
    const double start = kOctant * octants.start;
    const double sweep = kOctant * octants.count;
    const double end = octants.clockwise ? start - sweep : start + sweep;
    return DrawGlyphArc(start, end, radius * scale_, octants.clockwise);
}

// The fine offsets count from the octant boundaries: the start offset forward from the start
// octant, the end offset forward from the boundary before the last octant, which the arc
// reaches only partly when the offset is not 0.
int32_t ShapeRun::FractionalArc() {
    uint8_t startOffset, endOffset, high, low, octantByte;
    if (!Next(startOffset) || !Next(endOffset) || !Next(high) || !Next(low) || !Next(octantByte))
        return Fail(shxprompt::kShortDefinition);
    if (!Acting()) return kShxShapeDone;
    const Octants octants = DecodeOctants(octantByte);
    const double sign = octants.clockwise ? -1.0 : 1.0;
    const int32_t fullOctants = endOffset != 0 ? octants.count - 1 : octants.count;
    const double start = kOctant * (octants.start + sign * startOffset / kOctantFraction);
    const double end =
        kOctant * (octants.start + sign * (fullOctants + endOffset / kOctantFraction));
    return DrawGlyphArc(start, end, (256.0 * high + low) * scale_, octants.clockwise);
}

int32_t ShapeRun::DrawGlyphArc(double start, double end, double radius, bool clockwise) {
    const gPoint centre{pen_.current.x - radius * std::cos(start),
                        pen_.current.y - radius * std::sin(start)};
    pen_.next = {centre.x + radius * std::cos(end), centre.y + radius * std::sin(end)};
    if (penDown_) {
        const gPoint placed = TransformGlyphPoint(centre, matrix_);
        RasterArc arc;
        arc.xcenter = placed.x + origin_.x;
        arc.ycenter = placed.y + origin_.y;
        arc.radius = radius;
        arc.stangle = (clockwise ? end : start) + rotation_;
        arc.endangle = (clockwise ? start : end) + rotation_;
        if (sink_.Arc(arc, false) == kRasterDrawFailed) return kShxShapeFailed;
    }
    pen_.current = pen_.next;
    return kShxShapeDone;
}

int32_t ShapeRun::BulgeArc(double dx, double dy, double bulge) {
    if (bulge == 0) return Move(dx, dy);
    pen_.next = {pen_.current.x + dx * scale_, pen_.current.y + dy * scale_};
    if (penDown_) {
        const gPoint p1 = TransformGlyphPoint(pen_.current, matrix_);
        const gPoint p2 = TransformGlyphPoint(pen_.next, matrix_);
        const double chord = std::hypot(p2.x - p1.x, p2.y - p1.y);
        const double chordAngle = geoAngleAboutCenter(geoPoint{p1.x, p1.y}, geoPoint{p2.x, p2.y});
        const double b = std::fabs(bulge) / kBulgeUnit;
        const double radius = chord / (4.0 * b) + b * chord / 4.0;
        const double half = 2.0 * std::atan(b);
        const bool clockwise = bulge < 0;
        const double toCentre =
            clockwise ? chordAngle + std::numbers::pi / 2.0 : chordAngle - std::numbers::pi / 2.0;
        const gPoint reference = clockwise ? p2 : p1;
        RasterArc arc;
        arc.stangle = geoNormalizeAngle(toCentre - half);
        arc.xcenter = reference.x - radius * std::cos(arc.stangle) + origin_.x;
        arc.ycenter = reference.y - radius * std::sin(arc.stangle) + origin_.y;
        arc.radius = radius;
        arc.endangle = geoNormalizeAngle(arc.stangle + 2.0 * half);
        if (sink_.Arc(arc, true) == kRasterDrawFailed) return kShxShapeFailed;
    }
    pen_.current = pen_.next;
    return kShxShapeDone;
}

int32_t ShapeRun::Subshape() {
    uint8_t first;
    if (!Next(first)) return Fail(shxprompt::kShortDefinition);
    int32_t number = first;
    bool extended = false;
    double x = 0, y = 0, w = 0, h = 0;
    if (font_ && font_->type == kShxUnifont) {
        uint8_t low;
        if (!Next(low)) return Fail(shxprompt::kShortDefinition);
        number = first * 256 + low;
    } else if (first == 0) {
        uint8_t high, low;
        if (!Next(high) || !Next(low) || !NextSigned(x) || !NextSigned(y) || !NextSigned(w) ||
            !NextSigned(h))
            return Fail(shxprompt::kShortDefinition);
        number = high * 256 + low;
        extended = true;
    }
    if (!Acting()) return kShxShapeDone;
    if (depth_ + 1 >= kShxMaxSubshapeDepth) return Fail(shxprompt::kStackOverflow);

    gPoint origin = origin_;
    GlyphMatrix matrix = matrix_;
    ShapePen pen = pen_;
    if (extended) {
        if (!font_ || font_->below == 0 || font_->above == 0) return Fail(shxprompt::kNoMetrics);
        const gPoint shift = TransformGlyphPoint(
            {x * scale_ + pen_.current.x, y * scale_ + pen_.current.y}, matrix_);
        origin = {origin_.x + shift.x, origin_.y + shift.y};
        pen = {};
        matrix = MultiplyGlyphMatrix({w / font_->below, 0, 0, h / font_->above}, matrix_);
    }
    const ShxShapeBytes bytes = ShxGetShape(font_, number, "");
    if (!bytes) return kShxShapeFailed;
    const int32_t result = ShxDrawShape(font_, bytes, origin, matrix, pen, scale_, rotation_,
                                        vertical_ ? 1 : 0, sink_, depth_ + 1);
    if (result != kShxShapeDone) return result;
    if (number < kExtendedSubshapeBelow) pen_.current = pen.current;
    return kShxShapeDone;
}

}  // namespace

GlyphMatrix MultiplyGlyphMatrix(const GlyphMatrix& a, const GlyphMatrix& b) {
    return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,
            a.m21 * b.m11 + a.m22 * b.m21, a.m21 * b.m12 + a.m22 * b.m22};
}

GlyphMatrix BuildGlyphMatrix(const TextPlacement& placement) {
    GlyphMatrix m{placement.widthFactor, 0, 0, 1};
    m = MultiplyGlyphMatrix(m, {1, 0, std::tan(placement.obliquing), 1});
    if (placement.backward) m = MultiplyGlyphMatrix(m, {-1, 0, 0, 1});
    if (placement.upsideDown) m = MultiplyGlyphMatrix(m, {1, 0, 0, -1});
    const double c = std::cos(placement.rotation), s = std::sin(placement.rotation);
    return MultiplyGlyphMatrix(m, {c, s, -s, c});
}

gPoint TransformGlyphPoint(const gPoint& point, const GlyphMatrix& m) {
    return {point.x * m.m11 + point.y * m.m21, point.x * m.m12 + point.y * m.m22};
}

int32_t DrawGlyphLine(const gPoint& from, const gPoint& to, const GlyphMatrix& matrix,
                      const gPoint& origin, ShxStrokeSink& sink) {
    const gPoint a = TransformGlyphPoint(from, matrix);
    const gPoint b = TransformGlyphPoint(to, matrix);
    const int32_t result =
        sink.Line({a.x + origin.x, a.y + origin.y}, {b.x + origin.x, b.y + origin.y});
    return result == kRasterDrawFailed ? kShxShapeFailed : kShxShapeDone;
}

int32_t ShxDrawShape(ShxFont* font, ShxShapeBytes bytes, const gPoint& origin,
                     const GlyphMatrix& matrix, ShapePen& pen, double& scale, double rotation,
                     int32_t verticalText, ShxStrokeSink& sink, int32_t depth) {
    ShapeRun run(font, bytes, origin, matrix, pen, scale, rotation, verticalText, sink, depth);
    const int32_t result = run.Run();
    sink.Leave();
    ShxReleaseShapeBuffer(font);
    return result;
}

int32_t ShxRasterSink::Line(const gPoint& first, const gPoint& second) {
    return RasterDrawLine(first, second, penWidth_, transform_, 0);
}

int32_t ShxRasterSink::Arc(const RasterArc& arc, bool /*bulge*/) {
    if (arc.stangle == arc.endangle) {
        RasterCircle circle{arc.xcenter, arc.ycenter, arc.radius};
        return RasterDrawCircle(circle, penWidth_);
    }
    RasterArc copy = arc;
    return RasterDrawArc(copy, penWidth_);
}

int32_t ShxRasterSink::End() {
    return RasterSetFont(StrokeCollector());
}

void ShxRasterSink::Leave() {
    PointPairList& collector = StrokeCollector();
    collector.mode = 0;
    collector.count = 0;
    collector.items.clear();
}
