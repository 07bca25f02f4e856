// The vectoriser's output, fed as a raster-to-vector run feeds it: records by output type become
// entities on their layers and pens; GSMOOTH's collections are replayed.
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "image/point_list.h"
#include "platform/os/private_heap.h"
#include "shell/dialog_options.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "vectorize/vector_output.h"
#include "vectorize_session.h"

namespace {

using vectorize_test::EntitiesOfType;
using vectorize_test::PolylineVertices;

class VectorOutput : public vectorize_test::Session {
protected:
    void SetUp() override {
        Session::SetUp();
        OutputMode() = VectorOutputMode{};
        StartVectorOutput();
        ResetVectorCounters();
        VectorizeOptions() = VectorizeOptionsState{};
    }
};

// A line record in 1/1024 pixel.
std::array<int32_t, 5> LineRecord(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {x1 * 1024, y1 * 1024, x2 * 1024, y2 * 1024, 5 * 1024};
}

// A point array record: width, count, then the points.
std::vector<double> PointArray(int32_t count) {
    std::vector<double> values = {5 * 1024.0, static_cast<double>(count)};
    for (int32_t i = 0; i < count; ++i) {
        values.push_back(i);
        values.push_back((i * 7) % 13);
    }
    return values;
}

int32_t Collect(int32_t type, const std::vector<double>& values) {
    return CollectVectorRecord(type, reinterpret_cast<const int32_t*>(values.data()));
}

TEST_F(VectorOutput, LongPointArraysAreSplitIntoJoinedPolylinesOf126And127Points) {
    ASSERT_EQ(Collect(kVectorPointArray, PointArray(300)), 1);
    ASSERT_EQ(Collect(kVectorPointArray, PointArray(126)), 1);
    EXPECT_EQ(FlushCollectedVectors(1), 1) << Output();
    const std::vector<size_t> expected = {126, 127, 49, 126};
    ASSERT_EQ(EntitiesOfType(L"POLYLINE").size(), expected.size());
    std::vector<std::vector<AcGePoint3d>> pieces;
    for (size_t i = 0; i < expected.size(); ++i) {
        pieces.push_back(PolylineVertices(L"POLYLINE", i));
        EXPECT_EQ(pieces.back().size(), expected[i]) << "polyline " << i;
    }
    // Each later piece of the long array starts where the one before ended.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(pieces[i].front().x, pieces[i - 1].back().x);
        EXPECT_DOUBLE_EQ(pieces[i].front().y, pieces[i - 1].back().y);
    }
    EXPECT_EQ(VectorCounts().polylines, 4);
}

TEST_F(VectorOutput, TheOutputTypeChoosesTheLayer) {
    const struct {
        int32_t type;
        const wchar_t* layer;
    } cases[] = {{1, L"0"},
                 {17, L"ZunLinestyles"},
                 {33, L"ZunLinestyles"},
                 {241, L"ZunLinestyles"},
                 {257, L"ZunHatches"},
                 {273, L"ZunHatches"}};
    for (const auto& c : cases) {
        const auto record = LineRecord(10, 10, 100, 10);
        EXPECT_EQ(VectorOutputCallback(c.type, record.data()), 1);
        ads_name last;
        ASSERT_EQ(acdbEntLast(last), RTNORM);
        const vectorize_test::Entity made(last);
        EXPECT_EQ(made.Type(), L"LINE") << c.type;
        EXPECT_EQ(made.Text(8), c.layer) << c.type;
    }
}

// An arc or circle of radius 0 makes nothing and says nothing; one of some radius is made.
TEST_F(VectorOutput, ArcsAndCirclesWithoutRadiusAreNotMade) {
    const std::array<int32_t, 8> point = {100 * 1024, 100 * 1024, 0,          100 * 1024,
                                          100 * 1024, 100 * 1024, 100 * 1024, 5 * 1024};
    const std::array<int32_t, 8> arc = {100 * 1024, 100 * 1024, 50 * 1024, 150 * 1024,
                                        100 * 1024, 100 * 1024, 50 * 1024, 5 * 1024};
    EXPECT_EQ(VectorOutputCallback(kVectorArc, point.data()), 1);
    EXPECT_EQ(VectorOutputCallback(kVectorCircle, point.data()), 1);
    EXPECT_TRUE(EntitiesOfType(L"ARC").empty());
    EXPECT_TRUE(EntitiesOfType(L"CIRCLE").empty());
    EXPECT_EQ(VectorOutputCallback(kVectorArc, arc.data()), 1);
    EXPECT_EQ(VectorOutputCallback(kVectorCircle, arc.data()), 1);
    EXPECT_EQ(EntitiesOfType(L"ARC").size(), 1u);
    EXPECT_EQ(EntitiesOfType(L"CIRCLE").size(), 1u);
}

TEST_F(VectorOutput, PensFollowTheWidthAndSplinesTakeThePensColour) {
    RastSettings& settings = CurrentSettings();
    settings.resolution = 300;
    settings.unitsPerInchX = 1;
    settings.units = kUnitsInches;
    for (int32_t pen = 0; pen < kPenCount; ++pen) {
        settings.pens[pen].colour = 20 + pen;
        settings.pens[pen].width = 0.1 + pen;
    }
    settings.pens[0].width = 0.25 / 25.4;
    settings.pens[1].width = 0.35 / 25.4;
    settings.pens[2].width = 0.5 / 25.4;
    const int32_t penOneWidth = static_cast<int32_t>(0.35 / 25.4 * 300 * 1024);
    EXPECT_EQ(NearestPenWidthIndex(penOneWidth), 1);
    EXPECT_EQ(NearestPenWidthIndex(0), 0);
    // A millimetre drawing at its scale measures the pens alike.
    settings.units = kUnitsMillimetres;
    settings.unitsPerInchX = 25.4;
    EXPECT_EQ(NearestPenWidthIndex(penOneWidth), 1);

    VectorizeOptions().VectorizeByWidth = 1;
    VectorizeOptions().VectorizeSpline = 1;
    std::vector<double> curve = {static_cast<double>(penOneWidth), 3, 0, 0, 10, 5, 20, 0};
    ASSERT_EQ(
        VectorOutputCallback(kVectorPointArray, reinterpret_cast<const int32_t*>(curve.data())), 1);
    const auto splines = EntitiesOfType(L"SPLINE");
    ASSERT_EQ(splines.size(), 1u);
    ASSERT_NE(splines[0].Group(62), nullptr);
    EXPECT_EQ(splines[0].Group(62)->resval.rint, 21);
}

TEST_F(VectorOutput, SmoothStrokeWidthsAreTruePixelsUnderMillimetres) {
    RastSettings& settings = CurrentSettings();
    settings.resolution = 300;
    settings.units = kUnitsMillimetres;
    settings.unitsPerInchX = 25.4;
    for (PenEntry& pen : settings.pens) pen.width = 1.0;
    settings.pens[3].width = 0.02;  // 6 pixels at 300 dpi
    settings.lineWidthA = 0.508;    // millimetres: 6 pixels too
    const struct {
        int32_t mode;
        int32_t width;
        int32_t pixels;
    } cases[] = {{kWidthPenTable, 6 * 1024, 6},
                 {kWidthAverage, 5 * 1024 + 512, 6},
                 {kWidthAverage, 5 * 1024 + 511, 5},
                 {kWidthFixedTyped, 1024, 6}};
    for (const auto& c : cases) {
        VectorizeOptions().VectorizeWidthMode = c.mode;
        EXPECT_EQ(SmoothDrawWidth(c.width), c.pixels) << "mode " << c.mode;
    }
}

TEST_F(VectorOutput, AnglesAreMeasuredWithYUp) {
    const gPoint centre{100, 100};
    const struct {
        gPoint point;
        double angle;
    } cases[] = {{{150, 100}, 0.0},
                 {{100, 50}, std::numbers::pi / 2},
                 {{50, 100}, std::numbers::pi},
                 {{100, 150}, 3 * std::numbers::pi / 2},
                 {{150, 150}, 7 * std::numbers::pi / 4},
                 {{100, 100}, std::numbers::pi / 2}};
    for (const auto& c : cases)
        EXPECT_NEAR(PointAngleFromCentre(centre, c.point), c.angle, 1e-12)
            << c.point.x << "," << c.point.y;
}

TEST_F(VectorOutput, AFailedReplayDrawsNothingMoreAndFailsTheCommand) {
    reditCurRastLayer layer;
    layer.layer = 0;
    ASSERT_EQ(RasterEdit(REDIT_SET_CUR_RAST_LAYER, &layer), REDIT_OK);
    reditCreate page;
    page.width = page.height = 1000;
    page.rowDpi = page.columnDpi = 300;
    ASSERT_EQ(RasterEdit(REDIT_CREATE, &page), REDIT_OK);
    for (int32_t i = 0; i < 3; ++i) {
        const auto record = LineRecord(10, 100 + 300 * i, 900, 100 + 300 * i);
        ASSERT_EQ(CollectVectorRecord(kVectorLine, record.data()), 1);
    }
    OutputMode().smoothing = 1;
    // The first drawing runs out of memory.
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(FlushCollectedVectors(1), 0) << Output();
    zun::os::FailNthHeapAllocation(0);
    EXPECT_EQ(VectorCounts().lines, 1);
    // The collections are gone: a second flush replays nothing and succeeds.
    StartVectorOutput();
    EXPECT_EQ(FlushCollectedVectors(1), 1);
    EXPECT_EQ(VectorCounts().lines, 1);
}

TEST(PtrList, GrowsByItsCountAndInsertsInPlace) {
    CGcPtrList list(0, 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Add(5), 0);
    EXPECT_EQ(list.Capacity(), 8);
    for (int32_t i = 1; i < 9; ++i) list.Add(i * 10);
    EXPECT_EQ(list.Capacity(), 16);
    EXPECT_EQ(list.Insert(1, 7), 1);
    EXPECT_EQ(list.At(0), 5);
    EXPECT_EQ(list.At(1), 7);
    EXPECT_EQ(list.At(2), 10);
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list.Insert(11, 1), -1);
    EXPECT_TRUE(list.Resize(2));
    EXPECT_EQ(list.Count(), 2);
}

}  // namespace
