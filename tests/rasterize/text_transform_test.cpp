// The block transform chain: points carried out of nested, rotated, mirrored and scaled inserts
// with base points, and arcs and circles whose results are checked against the chain's own point
// transform (the arc's ends and middle must land where the chain takes the original ones).
#include "rasterize/text_transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

TextTransform Link(double sx, double sy, double rotation, double ix, double iy, double bx = 0,
                   double by = 0, const TextTransform* next = nullptr) {
    TextTransform t;
    t.xScale = sx;
    t.yScale = sy;
    t.rotation = rotation;
    t.insertionX = ix;
    t.insertionY = iy;
    t.baseX = bx;
    t.baseY = by;
    t.next = next;
    return t;
}

TEST(TextTransformPoint, SubtractsTheBaseScalesTurnsAndMoves) {
    struct Case {
        const char* what;
        TextTransform link;
        gPoint in, out;
    };
    const Case cases[] = {
        {"scaled and turned, no base", Link(2, 1, kPi / 2, 10, 0), {1, 0}, {10, 2}},
        // The base is taken off before the scale, so both axes scale before the turn.
        {"base point on x", Link(2, 2, kPi / 2, 0, 0, 1, 0), {2, 0}, {0, 2}},
        {"base point on y", Link(1, 3, 0, 5, 5, 0, 1), {0, 2}, {5, 8}},
        {"mirrored about the base", Link(-1, 1, 0, 0, 0, 2, 0), {3, 1}, {-1, 1}},
    };
    for (const Case& c : cases) {
        gPoint p = c.in;
        EXPECT_EQ(ApplyTextTransformToPoint(&p, &c.link), 1) << c.what;
        EXPECT_NEAR(p.x, c.out.x, 1e-12) << c.what;
        EXPECT_NEAR(p.y, c.out.y, 1e-12) << c.what;
    }
}

TEST(TextTransformPoint, NestedLinksApplyInnermostFirstAndRangeIsCheckedAtTheEnd) {
    const TextTransform outer = Link(1, 1, kPi / 2, 100, 0);
    const TextTransform inner = Link(2, 2, 0, 1, 1, 0, 0, &outer);
    gPoint p{1, 0};  // inner: (3, 1); outer: (99, 3)
    EXPECT_EQ(ApplyTextTransformToPoint(&p, &inner), 1);
    EXPECT_NEAR(p.x, 99, 1e-12);
    EXPECT_NEAR(p.y, 3, 1e-12);

    const TextTransform far = Link(1, 1, 0, 65535, 0);
    gPoint beyond{0.5, 0};
    EXPECT_EQ(ApplyTextTransformToPoint(&beyond, &far), 0);
    EXPECT_DOUBLE_EQ(beyond.x, 65535.5);  // changed all the same
    const TextTransform left = Link(1, 1, 0, -1e6, 0);
    gPoint negative{0, 0};
    EXPECT_EQ(ApplyTextTransformToPoint(&negative, &left), 1);
    gPoint untouched{7, 8};
    EXPECT_EQ(ApplyTextTransformToPoint(&untouched, nullptr), 1);
    EXPECT_DOUBLE_EQ(untouched.x, 7);
}

TEST(TextTransformAngle, MirroredLinksTurnTheOtherWay) {
    const TextTransform mirrored = Link(-1, 1, 0.5, 0, 0);
    double angle = 1.0;
    EXPECT_NEAR(TextTransformAngle(&angle, &mirrored), 0.5, 1e-12);
    const TextTransform outer = Link(1, 1, 0.2, 0, 0);
    const TextTransform head = Link(-1, 1, 0.3, 0, 0, 0, 0, &outer);
    angle = 1.0;
    EXPECT_NEAR(TextTransformAngle(&angle, &head), 0.9, 1e-12);
    double sx = 0, sy = 0;
    TextTransformScale(&head, &sx, &sy);
    EXPECT_DOUBLE_EQ(sx, -1);
    EXPECT_DOUBLE_EQ(sy, 1);
}

// Where the chain takes the point of a circle of the block at the angle.
gPoint ChainPoint(const RasterArc& original, double angle, const TextTransform* chain) {
    gPoint p{original.xcenter + original.radius * std::cos(angle),
             original.ycenter + original.radius * std::sin(angle)};
    ApplyTextTransformToPoint(&p, chain);
    return p;
}

// The point of the transformed record at the angle (circle) or parameter (ellipse).
gPoint RecordPoint(const RasterArc& arc, double t, int32_t result) {
    if (result == kTransformCircular)
        return {arc.xcenter + arc.radius * std::cos(t), arc.ycenter + arc.radius * std::sin(t)};
    const double u = arc.radius * std::cos(t), v = arc.radius2 * std::sin(t);
    return {arc.xcenter + u * std::cos(arc.rotation) - v * std::sin(arc.rotation),
            arc.ycenter + u * std::sin(arc.rotation) + v * std::cos(arc.rotation)};
}

TEST(TextTransformArc, EndsAndMiddleLandWhereTheChainTakesThem) {
    const TextTransform rotated = Link(1, 1, 0.7, 5, 2);
    const TextTransform outerTurn = Link(1, 1, 1.1, 40, -3, 1, 1);
    const TextTransform flatY = Link(2, -2, 0.9, 10, 10, 0.5, 0);
    const TextTransform mirroredInRotated = Link(-1, 1, 0.4, 3, 4, 0, 0, &outerTurn);
    const TextTransform doubleMirror = Link(-1.5, -1.5, 0.3, 0, 0);
    const TextTransform stretched = Link(2, 3, 0.6, 1, 1);
    const TextTransform stretchedInTurn = Link(2, 1, 0, 0, 0, 0, 0, &outerTurn);
    const TextTransform skewing = Link(1, 1, 0.8, 0, 0, 0, 0, &stretched);
    struct Case {
        const char* what;
        const TextTransform* chain;
        int32_t result;
    };
    const Case cases[] = {
        {"rotated", &rotated, kTransformCircular},
        {"rotated with negative y scale", &flatY, kTransformCircular},
        {"mirrored inside a rotated insert", &mirroredInRotated, kTransformCircular},
        {"mirrored both ways", &doubleMirror, kTransformCircular},
        {"non-uniform", &stretched, kTransformElliptic},
        {"non-uniform inside a turn", &stretchedInTurn, kTransformElliptic},
        {"turned inside a non-uniform insert", &skewing, kTransformElliptic},
    };
    for (const Case& c : cases) {
        RasterArc original;
        original.xcenter = 3;
        original.ycenter = -1;
        original.radius = 2;
        original.stangle = 0.3;
        original.endangle = 2.0;
        RasterArc arc = original;
        ASSERT_EQ(ApplyTextTransformToArc(&arc, c.chain), c.result) << c.what;
        // The record's arc runs counter-clockwise from its start to its end; the chain's image of
        // the original arc must be the same set: its ends in some order, and its middle.
        double sweep = arc.endangle - arc.stangle;
        if (sweep < 0) sweep += 2 * kPi;
        const gPoint a = RecordPoint(arc, arc.stangle, c.result);
        const gPoint b = RecordPoint(arc, arc.stangle + sweep, c.result);
        const gPoint m = RecordPoint(arc, arc.stangle + sweep / 2, c.result);
        const gPoint s = ChainPoint(original, original.stangle, c.chain);
        const gPoint e = ChainPoint(original, original.endangle, c.chain);
        const bool forward = std::hypot(a.x - s.x, a.y - s.y) < 1e-9;
        const gPoint& otherEnd = forward ? e : s;
        EXPECT_TRUE(forward || std::hypot(a.x - e.x, a.y - e.y) < 1e-9) << c.what;
        EXPECT_NEAR(b.x, otherEnd.x, 1e-9) << c.what;
        EXPECT_NEAR(b.y, otherEnd.y, 1e-9) << c.what;
        // The middle of the image lies on the image of the original arc's middle half-way in
        // parameter only for a circle; for an ellipse it must lie on the image of the original.
        if (c.result == kTransformCircular) {
            const gPoint mid =
                ChainPoint(original, (original.stangle + original.endangle) / 2, c.chain);
            EXPECT_NEAR(m.x, mid.x, 1e-9) << c.what;
            EXPECT_NEAR(m.y, mid.y, 1e-9) << c.what;
        } else {
            double best = 1e9;
            for (int32_t k = 0; k <= 2000; ++k) {
                const double t =
                    original.stangle + (original.endangle - original.stangle) * k / 2000.0;
                const gPoint q = ChainPoint(original, t, c.chain);
                best = std::min(best, std::hypot(q.x - m.x, q.y - m.y));
            }
            EXPECT_LT(best, 1e-2) << c.what;
        }
    }
}

TEST(TextTransformArc, MirroredArcAnglesAndCircleRadii) {
    const TextTransform mirrorY = Link(1, -1, 0, 0, 0);
    RasterArc arc;
    arc.radius = 1;
    arc.stangle = 0.2;
    arc.endangle = 1.0;
    EXPECT_EQ(ApplyTextTransformToArc(&arc, &mirrorY), kTransformCircular);
    EXPECT_NEAR(arc.stangle, 2 * kPi - 1.0, 1e-9);
    EXPECT_NEAR(arc.endangle, 2 * kPi - 0.2, 1e-9);

    const TextTransform stretch = Link(2, 3, 0, 0, 0);
    RasterArc circle;
    circle.radius = 10;
    EXPECT_EQ(ApplyTextTransformToCircle(&circle, &stretch), kTransformElliptic);
    EXPECT_DOUBLE_EQ(circle.radius, 20);
    EXPECT_DOUBLE_EQ(circle.radius2, 30);
    EXPECT_NEAR(circle.rotation, 0, 1e-12);

    const TextTransform uniformMirror = Link(2, -2, 0, 0, 0);
    RasterArc round;
    round.radius = 10;
    EXPECT_EQ(ApplyTextTransformToCircle(&round, &uniformMirror), kTransformCircular);
    EXPECT_DOUBLE_EQ(round.radius, 20);
}

TEST(TextTransformArc, OutOfRangeCentreStillCarriesTheWholeRecord) {
    const TextTransform far = Link(3, 3, 0, 70000, 0);
    RasterArc arc;
    arc.radius = 2;
    arc.stangle = 0.5;
    arc.endangle = 1.5;
    EXPECT_EQ(ApplyTextTransformToArc(&arc, &far), kTransformOutOfRange);
    EXPECT_DOUBLE_EQ(arc.xcenter, 70000);
    EXPECT_DOUBLE_EQ(arc.radius, 6);
    const TextTransform huge = Link(40000, 40000, 0, 0, 0);
    RasterArc big;
    big.radius = 2;
    EXPECT_EQ(ApplyTextTransformToCircle(&big, &huge), kTransformOutOfRange);
}

}  // namespace
