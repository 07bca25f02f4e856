// The shape interpreter: moves, arcs of every kind, the stacks, subshapes and the glyph matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "rasterize/shx_shape.h"
#include "shx_test_fonts.h"

namespace {

using namespace shxtest;

constexpr double kDegree = std::numbers::pi / 180.0;

struct Drawn {
    int32_t result;
    RecordingSink sink;
    ShapePen pen;
};

Drawn Draw(const Bytes& spec, double scale = 1.0, int32_t vertical = 0, ShxFont* font = nullptr) {
    Drawn drawn;
    drawn.result = ShxDrawShape(font, {spec.data(), static_cast<int32_t>(spec.size())}, {10, 20},
                                GlyphMatrix{}, drawn.pen, scale, 0.0, vertical, drawn.sink);
    return drawn;
}

void ExpectPoint(const gPoint& point, double x, double y) {
    EXPECT_NEAR(point.x, x, 1e-9);
    EXPECT_NEAR(point.y, y, 1e-9);
}

TEST(ShxShape, VectorsAndMovesDrawOnlyWithThePenDown) {
    // Vector 2 east, pen up, move (3, -4), pen down, moves (1, 1) (-2, 0), vector 1 north-west.
    const Drawn drawn = Draw({0x20, 2, 8, 3, 0xfc, 1, 9, 1, 1, 0xfe, 0, 0, 0, 0x16, 0}, 2.0);
    ASSERT_EQ(drawn.result, 0);
    ASSERT_EQ(drawn.sink.lines.size(), 4u);
    ExpectPoint(drawn.sink.lines[0].a, 10, 20);
    ExpectPoint(drawn.sink.lines[0].b, 14, 20);
    ExpectPoint(drawn.sink.lines[1].a, 20, 12);  // after the pen-up move of (6, -8)
    ExpectPoint(drawn.sink.lines[1].b, 22, 14);
    ExpectPoint(drawn.sink.lines[2].b, 18, 14);
    ExpectPoint(drawn.sink.lines[3].b, 16, 16);
    ExpectPoint(drawn.pen.current, 6, -4);
}

TEST(ShxShape, ScaleCodesDivideAndMultiply) {
    const Drawn drawn = Draw({3, 4, 0x10, 4, 8, 0x10, 0}, 2.0);
    ASSERT_EQ(drawn.sink.lines.size(), 2u);
    ExpectPoint(drawn.sink.lines[0].b, 10.5, 20);
    ExpectPoint(drawn.sink.lines[1].b, 14.5, 20);
}

TEST(ShxShape, OctantArcs) {
    struct Case {
        uint8_t octants;
        double start, end;  // degrees, counter-clockwise
        double endX, endY;  // the pen afterwards, from a start at (0, 0), radius 2
    };
    const double r = 2.0, c45 = std::sqrt(0.5);
    const Case cases[] = {
        {0x12, 45, 135, -2 * r * c45, 0},  // two octants counter-clockwise
        {0x92, -45, 45, 0, -2 * r * c45},  // the same clockwise: sign and magnitude
        {0x40, 180, 180, 0, 0},            // a count of 0 is the whole circle
    };
    for (const Case& c : cases) {
        const Drawn drawn = Draw({10, 2, c.octants, 0});
        ASSERT_EQ(drawn.result, 0);
        ASSERT_EQ(drawn.sink.arcs.size(), 1u);
        const RasterArc& arc = drawn.sink.arcs[0];
        EXPECT_NEAR(arc.radius, r, 1e-9);
        EXPECT_NEAR(std::remainder(arc.stangle - c.start * kDegree, 2 * std::numbers::pi), 0, 1e-9)
            << int(c.octants);
        EXPECT_NEAR(std::remainder(arc.endangle - c.end * kDegree, 2 * std::numbers::pi), 0, 1e-9)
            << int(c.octants);
        ExpectPoint(drawn.pen.current, c.endX, c.endY);
    }
}

TEST(ShxShape, FractionalArcEndsInsideItsLastOctant) {
    // Offsets 56 and 28 of 256, radius 3, octants 0x12: about 55 to 95 degrees.
    const Drawn drawn = Draw({11, 56, 28, 0, 3, 0x12, 0});
    ASSERT_EQ(drawn.sink.arcs.size(), 1u);
    const RasterArc& arc = drawn.sink.arcs[0];
    EXPECT_NEAR(arc.radius, 3.0, 1e-9);
    EXPECT_NEAR(arc.stangle / kDegree, 45 + 56 * 45.0 / 256, 1e-9);
    EXPECT_NEAR(arc.endangle / kDegree, 90 + 28 * 45.0 / 256, 1e-9);
    // Clockwise: the same offsets measured backwards, 35 down to -5 degrees.
    const Drawn clockwise = Draw({11, 56, 28, 0, 3, 0x92, 0});
    ASSERT_EQ(clockwise.sink.arcs.size(), 1u);
    EXPECT_NEAR(clockwise.sink.arcs[0].stangle / kDegree, -28 * 45.0 / 256, 1e-9);
    EXPECT_NEAR(clockwise.sink.arcs[0].endangle / kDegree, 45 - 56 * 45.0 / 256, 1e-9);
}

TEST(ShxShape, BulgeArcsAndAStraightBulge) {
    // A half circle of radius 1 to the right of a path east, then a straight stroke north.
    const Drawn drawn = Draw({13, 2, 0, 127, 0, 2, 0, 0, 0, 0});
    ASSERT_EQ(drawn.result, 0);
    ASSERT_EQ(drawn.sink.arcs.size(), 1u);
    const RasterArc& arc = drawn.sink.arcs[0];
    EXPECT_NEAR(arc.xcenter, 11, 1e-9);
    EXPECT_NEAR(arc.ycenter, 20, 1e-9);
    EXPECT_NEAR(arc.radius, 1, 1e-9);
    EXPECT_NEAR(arc.stangle, std::numbers::pi, 1e-9);  // counter-clockwise through (11, 19)
    EXPECT_NEAR(std::remainder(arc.endangle, 2 * std::numbers::pi), 0, 1e-9);
    ASSERT_EQ(drawn.sink.lines.size(), 1u);
    ExpectPoint(drawn.sink.lines[0].b, 12, 22);
    // A negative bulge goes over the top: from 0 to pi about the same centre.
    const Drawn over = Draw({12, 2, 0, 0x81, 0});
    ASSERT_EQ(over.sink.arcs.size(), 1u);
    EXPECT_NEAR(over.sink.arcs[0].xcenter, 11, 1e-9);
    EXPECT_NEAR(over.sink.arcs[0].stangle, 0, 1e-9);
    EXPECT_NEAR(over.sink.arcs[0].endangle, std::numbers::pi, 1e-9);
}

TEST(ShxShape, PositionStackOverflowAndUnderflowStopTheShape) {
    const Drawn six = Draw({5, 5, 5, 5, 5, 5, 0});
    EXPECT_EQ(six.result, kShxShapeFailed);
    EXPECT_EQ(six.sink.reports, std::vector<int32_t>{shxprompt::kStackOverflow});
    const Drawn pop = Draw({5, 0x20, 6, 6, 0});
    EXPECT_EQ(pop.result, kShxShapeFailed);
    EXPECT_EQ(pop.sink.reports, std::vector<int32_t>{shxprompt::kStackUnderflow});
    ExpectPoint(pop.pen.current, 0, 0);  // the first pop came back
}

TEST(ShxShape, CorruptProgramsFailWithoutReadingPastTheirEnd) {
    const std::pair<const char*, Bytes> cases[] = {
        {"scale divided by 0", {3, 0, 0x10, 0}},
        {"move cut", {8, 1}},
        {"moves without their end", {9, 1, 1, 2}},
        {"octant arc cut", {10, 2}},
        {"fractional arc cut", {11, 1, 2, 3}},
        {"bulge cut", {13, 2, 0}},
        {"subshape cut", {7}},
    };
    for (const auto& [what, spec] : cases) {
        // Copied to an exact-size buffer so that ASan sees any read past it.
        std::vector<uint8_t> exact(spec);
        const Drawn drawn = Draw(exact);
        EXPECT_EQ(drawn.result, kShxShapeFailed) << what;
    }
    EXPECT_EQ(Draw({0x10}).result, 0);  // the end of the bytes ends the shape
}

TEST(ShxShape, VerticalOnlyCommandsAreSkippedInHorizontalText) {
    const Bytes spec = {14, 8, 5, 5, 14, 9, 1, 1, 0, 0, 0x10, 0};
    const Drawn horizontal = Draw(spec);
    ASSERT_EQ(horizontal.sink.lines.size(), 1u);
    ExpectPoint(horizontal.sink.lines[0].a, 10, 20);
    const Drawn vertical = Draw(spec, 1.0, 1);
    ASSERT_EQ(vertical.sink.lines.size(), 3u);
    ExpectPoint(vertical.sink.lines[2].a, 16, 26);
}

TEST(ShxShape, SubshapesNestAndSelfReferenceStops) {
    FontFolder folder;
    folder.Write("sub.shx", ShapesFile({Metrics(10, 5),
                                        {65, Definition("", {0x20, 0})},
                                        {66, Definition("", {7, 65, 0x14, 0})},
                                        {67, Definition("", {0x10, 7, 67, 0})},
                                        {68, Definition("", {7, 0, 0, 65, 1, 1, 10, 5, 0})}}));
    std::string name = "sub";
    ShxFont* font = ShxLoadFont(kShxReadMetrics, name, nullptr);
    ASSERT_NE(font, nullptr);
    auto spec = [&](int32_t number) {
        const ShxShapeBytes bytes = ShxGetShape(font, number, "");
        return Bytes(bytes.data, bytes.data + bytes.size);
    };
    const Drawn nested = Draw(spec(66), 1.0, 0, font);
    ASSERT_EQ(nested.result, 0);
    ASSERT_EQ(nested.sink.lines.size(), 2u);
    ExpectPoint(nested.sink.lines[1].a, 12, 20);  // the subshape moved the pen on
    const Drawn loop = Draw(spec(67), 1.0, 0, font);
    EXPECT_EQ(loop.result, kShxShapeFailed);
    EXPECT_EQ(loop.sink.lines.size(), static_cast<size_t>(kShxMaxSubshapeDepth));
    // Extended reference: offset (1, 1), width 10 / below 5, height 5 / above 10.
    const Drawn extended = Draw(spec(68), 1.0, 0, font);
    ASSERT_EQ(extended.sink.lines.size(), 1u);
    ExpectPoint(extended.sink.lines[0].a, 11, 21);
    ExpectPoint(extended.sink.lines[0].b, 15, 21);
}

TEST(ShxShape, GlyphMatrixWidensSlantsMirrorsAndRotates) {
    TextPlacement placement;
    placement.widthFactor = 2.0;
    placement.obliquing = 15 * kDegree;
    const GlyphMatrix slanted = BuildGlyphMatrix(placement);
    ExpectPoint(TransformGlyphPoint({0, 1}, slanted), std::tan(15 * kDegree), 1);
    ExpectPoint(TransformGlyphPoint({1, 0}, slanted), 2, 0);
    placement = {};
    placement.backward = 1;
    placement.rotation = std::numbers::pi / 2;
    ExpectPoint(TransformGlyphPoint({1, 0}, BuildGlyphMatrix(placement)), 0, -1);
    placement.backward = 0;
    placement.upsideDown = 1;
    ExpectPoint(TransformGlyphPoint({0, 1}, BuildGlyphMatrix(placement)), 1, 0);
    // Arcs keep their radius under a wide matrix.
    RecordingSink sink;
    ShapePen pen;
    double scale = 1;
    const Bytes arc = {10, 2, 0x12, 0};
    placement = {};
    placement.widthFactor = 3;
    ShxDrawShape(nullptr, {arc.data(), 4}, {0, 0}, BuildGlyphMatrix(placement), pen, scale, 0, 0,
                 sink);
    ASSERT_EQ(sink.arcs.size(), 1u);
    EXPECT_NEAR(sink.arcs[0].radius, 2, 1e-9);
}

}  // namespace
