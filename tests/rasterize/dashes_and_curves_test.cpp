// Dash layout along lines, closed-curve pattern fitting, bulge arcs, pens by colour and spline
// facetting. Lines are caught in the stroke collector (which holds pixels: with no image loaded a
// drawing point p is the pixel p + 0.5).
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "image/image_geometry.h"
#include "platform/cad/database.h"
#include "rasterize/dashed_shapes.h"
#include "rasterize/entity_walker.h"
#include "rasterize/linetypes.h"
#include "rasterize/spline_facet.h"
#include "shell/settings.h"

namespace {

constexpr double kPi = 3.141592653589793;

class CollectedStrokes : public ::testing::Test {
protected:
    void SetUp() override {
        BindPixelFrame();  // the pixel frame of the current image
        Reset();
    }
    void TearDown() override { StrokeCollector().mode = 0; }
    static void Reset() {
        PointPairList& c = StrokeCollector();
        c.mode = kCollectStrokes;
        c.items.clear();
        c.count = 0;
    }
    // The x ranges of the collected pieces, in drawing units.
    static std::vector<std::pair<double, double>> Pieces() {
        const PointPairList& c = StrokeCollector();
        std::vector<std::pair<double, double>> out;
        for (int32_t i = 0; i + 1 < c.count; i += 2)
            out.push_back({c.items[i].x - 0.5, c.items[i + 1].x - 0.5});
        return out;
    }
};

struct DashCase {
    const char* what;
    double length;
    std::vector<double> dashes;
    std::vector<std::pair<double, double>> black;
};

LinetypeDashes Dashes(const std::vector<double>& lengths) {
    LinetypeDashes d;
    d.count = static_cast<int32_t>(lengths.size());
    d.dashes = lengths;
    for (const double l : lengths) d.patternLength += std::fabs(l);
    return d;
}

TEST_F(CollectedStrokes, DashesAreCentredOnTheLine) {
    const DashCase cases[] = {
        {"three patterns and a remainder",
         10,
         {2, -1},
         {{0, 1.5}, {2.5, 4.5}, {5.5, 7.5}, {8.5, 10}}},
        {"half dashes at both ends",
         10,
         {1, -1},
         {{0, 0.5}, {1.5, 2.5}, {3.5, 4.5}, {5.5, 6.5}, {7.5, 8.5}, {9.5, 10}}},
        {"shorter than one pattern", 2, {2, -1}, {{0, 2}}},
        {"dot first ends on a dot", 3, {0, -1}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    };
    for (const DashCase& c : cases) {
        // The dash record and a linetype record lay the pattern out alike.
        const LinetypeDashes dashes = Dashes(c.dashes);
        AcDbLinetypeTableRecord record;
        record.setPatternLength(dashes.patternLength);
        record.setNumDashes(dashes.count);
        for (int32_t i = 0; i < dashes.count; ++i) record.setDashLengthAt(i, c.dashes[i]);
        for (int32_t way = 0; way < 2; ++way) {
            Reset();
            if (way == 0) {
                ASSERT_EQ(RasterDrawDashedLine(&dashes, {0, 0}, {c.length, 0}, 1, nullptr), 0);
            } else {
                ASSERT_EQ(DrawLinetypeLine(&record, {0, 0}, {c.length, 0}, 1, 1, nullptr), 0);
            }
            const auto pieces = Pieces();
            ASSERT_EQ(pieces.size(), c.black.size()) << c.what << (way ? " (record)" : "");
            for (size_t i = 0; i < pieces.size(); ++i) {
                EXPECT_NEAR(pieces[i].first, c.black[i].first, 1e-9) << c.what << " piece " << i;
                EXPECT_NEAR(pieces[i].second, c.black[i].second, 1e-9) << c.what << " piece " << i;
            }
        }
    }
}

TEST_F(CollectedStrokes, ChainScalesTheSegmentBeforeTheDashes) {
    TextTransform link;
    link.xScale = 2;
    link.yScale = 2;
    link.insertionX = 1;
    const LinetypeDashes dashes = Dashes({2, -1});
    ASSERT_EQ(RasterDrawDashedLine(&dashes, {0, 0}, {5, 0}, 1, &link), 0);
    // Through the link the line runs from 1 to 11, so the layout is that of a length of 10.
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_NEAR(pieces[0].first, 1, 1e-9);
    EXPECT_NEAR(pieces[0].second, 2.5, 1e-9);
    EXPECT_NEAR(pieces[3].second, 11, 1e-9);
}

TEST(ClosedPatterns, RepetitionsFitTheCircumference) {
    struct Case {
        double length;
        int32_t repetitions;
        double stretch;
    };
    const Case cases[] = {{10.6, 5, 1.06}, {11.1, 6, 0.925}, {2.2, 2, 0.55}, {1.5, 0, 1.0}};
    for (const Case& c : cases) {
        const ClosedPatternFit fit = FitClosedPattern(c.length, 2.0);
        EXPECT_EQ(fit.repetitions, c.repetitions) << c.length;
        EXPECT_NEAR(fit.stretch, c.stretch, 1e-12) << c.length;
    }
}

TEST(BulgeArcs, RunCounterClockwiseThroughTheSagitta) {
    struct Case {
        double bulge;
        double start;
        double end;
        double midY;  // the arc's point above or below the chord's middle
    };
    const Case cases[] = {{1, kPi, 0, -1}, {-1, 0, kPi, 1}};
    for (const Case& c : cases) {
        const RasterArc arc = BulgeArc({0, 0}, {2, 0}, c.bulge);
        EXPECT_NEAR(arc.xcenter, 1, 1e-12);
        EXPECT_NEAR(arc.ycenter, 0, 1e-12);
        EXPECT_NEAR(arc.radius, 1, 1e-12);
        EXPECT_NEAR(arc.stangle, c.start, 1e-12) << c.bulge;
        EXPECT_NEAR(arc.endangle, c.end, 1e-12) << c.bulge;
        const double middle = arc.stangle + kPi / 2;
        EXPECT_NEAR(arc.ycenter + arc.radius * std::sin(middle), c.midY, 1e-12) << c.bulge;
    }
    // A quarter bulge: included angle 4 atan(0.25), sagitta 0.25 of the half chord.
    const RasterArc flat = BulgeArc({0, 0}, {2, 0}, 0.25);
    EXPECT_NEAR(flat.radius, 2.125, 1e-12);
}

TEST(PenSizes, ColourTableAndModeWidthBothGivePixels) {
    RastSettings& s = CurrentSettings();
    const RastSettings saved = s;
    for (PenEntry& pen : s.pens) pen = {};
    s.resolution = 200;
    s.units = kUnitsMillimetres;
    s.unitsPerInchX = 25.4;
    s.lineWidthA = 0.25;  // millimetres of the drawing
    // No pen of the colour: the mode width, 0.25 mm at 200 dpi.
    EXPECT_EQ(PenSizeForColor(5, kWalkRasterize), 2);
    s.pens[3] = {5, 0.04};  // inches
    EXPECT_EQ(PenSizeForColor(5, kWalkRasterize), 8);
    s.units = kUnitsInches;
    s.unitsPerInchX = 1;
    s.lineWidthA = 0.001;
    EXPECT_EQ(PenSizeForColor(6, kWalkRasterize), 1);  // 0.2 pixels still draws
    s = saved;
}

AcDbSpline Clamped(const std::vector<AcGePoint3d>& controls, const std::vector<double>& knots,
                   const std::vector<double>& weights = {}) {
    AcGePoint3dArray c;
    for (const auto& p : controls) c.append(p);
    AcGeDoubleArray k;
    for (const double v : knots) k.append(v);
    AcGeDoubleArray w;
    for (const double v : weights) w.append(v);
    const int32_t degree = static_cast<int32_t>(knots.size() - controls.size()) - 1;
    return AcDbSpline(degree, !weights.empty(), false, false, c, k, w);
}

std::vector<double> NodeParameters(const FacetSpline& facets) {
    std::vector<double> out;
    for (const FacetNode* n = facets.FirstNode(); n; n = n->next) out.push_back(n->parameter);
    return out;
}

AcDbSpline QuarterCircle(double r) {
    const double w = std::sqrt(0.5);
    return Clamped({{r, 0, 0}, {r, r, 0}, {0, r, 0}}, {0, 0, 0, 1, 1, 1}, {1, w, 1});
}

TEST(SplineFacets, StartFromTheKeptKnots) {
    const AcDbSpline wave =
        Clamped({{0, 0, 0}, {1, 2, 0}, {2, -2, 0}, {3, 2, 0}, {4, -2, 0}, {5, 2, 0}, {6, 0, 0}},
                {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4});
    FacetSplineChordal facets;
    ASSERT_EQ(facets.SetSpline(&wave, 0.001, 10000), 1);
    EXPECT_EQ(NodeParameters(facets), (std::vector<double>{0, 1, 3, 4}));
    AcGePoint3dArray points;
    ASSERT_EQ(facets.Facet(points), 1);
    EXPECT_EQ(points.length(), facets.NodeCount());
    EXPECT_LE(facets.LargestDeviation(), 0.001);
    // Every chord's middle lies within the tolerance (and a little) of the curve.
    const FacetNode* a = facets.FirstNode();
    for (; a->next; a = a->next) {
        AcGePoint3d mid;
        wave.getPointAtParam((a->parameter + a->next->parameter) / 2, mid);
        const AcGePoint3d chord((a->point.x + a->next->point.x) / 2,
                                (a->point.y + a->next->point.y) / 2, 0);
        EXPECT_LT(mid.distanceTo(chord), 0.002) << a->parameter;
    }
}

TEST(SplineFacets, StraightSplineKeepsItsNodes) {
    const AcDbSpline line =
        Clamped({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
    FacetSplineChordal facets;
    ASSERT_EQ(facets.SetSpline(&line, 0.001, 10000), 1);
    AcGePoint3dArray points;
    ASSERT_EQ(facets.Facet(points), 1);
    EXPECT_EQ(points.length(), 2);
}

TEST(SplineFacets, LargerCurvesNeedMoreNodesAndTheLimitStops) {
    const AcDbSpline small = QuarterCircle(1);
    const AcDbSpline large = QuarterCircle(100);
    FacetSplineChordal a;
    FacetSplineChordal b;
    AcGePoint3dArray points;
    ASSERT_EQ(a.SetSpline(&small, 0.001, 10000), 1);
    ASSERT_EQ(a.Facet(points), 1);
    ASSERT_EQ(b.SetSpline(&large, 0.001, 10000), 1);
    ASSERT_EQ(b.Facet(points), 1);
    EXPECT_GT(b.NodeCount(), a.NodeCount());
    for (const AcGePoint3d& p : points) EXPECT_NEAR(std::hypot(p.x, p.y), 100, 1e-9);
    FacetSplineChordal limited;
    ASSERT_EQ(limited.SetSpline(&large, 0.001, 20), 1);
    EXPECT_EQ(limited.Facet(points), 0);
}

TEST(SplineDerivative, MatchesTheCurvesDifferences) {
    const AcDbSpline curves[] = {Clamped({{0, 0, 0}, {1, 2, 0}, {2, -2, 0}, {3, 2, 0}, {4, 0, 1}},
                                         {0, 0, 0, 0, 1, 3, 3, 3, 3}),
                                 QuarterCircle(5)};
    for (const AcDbSpline& spline : curves) {
        double start = 0;
        double end = 0;
        spline.getStartParam(start);
        spline.getEndParam(end);
        for (int32_t i = 1; i < 10; ++i) {
            const double u = start + (end - start) * i / 10.0;
            const double h = 1e-6;
            AcGePoint3d before;
            AcGePoint3d after;
            spline.getPointAtParam(u - h, before);
            spline.getPointAtParam(u + h, after);
            AcGeVector3d d;
            ASSERT_EQ(spline.getFirstDeriv(u, d), Acad::eOk);
            EXPECT_NEAR(d.x, (after.x - before.x) / (2 * h), 1e-4) << u;
            EXPECT_NEAR(d.y, (after.y - before.y) / (2 * h), 1e-4) << u;
            EXPECT_NEAR(d.z, (after.z - before.z) / (2 * h), 1e-4) << u;
        }
    }
}

}  // namespace
