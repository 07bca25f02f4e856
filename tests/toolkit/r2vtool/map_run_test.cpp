// The contour run: its parameter block, the standard widths, the point arrays of polylines and
// the end to end run on crossing waves.
#include "toolkit/r2vtool/map_run.h"
#include "r2v_test_support.h"
#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::r2vtool::test {
namespace {

using namespace zun::cr2vlib;
using MapRun = RunTest;

TEST_F(MapRun, StandardWidthsAreSortedDistinctAndEndedInTheirOwnSlot) {
    const struct {
        std::int32_t in[9];
        std::int32_t out[9];
    } cases[] = {
        {{5, 10, 15, 20, 25, 30, 32, 32, 77}, {5, 10, 15, 20, 25, 30, 32, -1, 77}},
        {{8, 7, 6, 5, 4, 3, 2, 1, 77}, {1, 2, 3, 4, 5, 6, 7, 8, -1}},
        {{4, 4, 4, 4, 4, 4, 4, 4, 77}, {4, -1, 4, 4, 4, 4, 4, 4, 77}},
    };
    for (const auto& c : cases) {
        std::int32_t w[9];
        std::copy(c.in, c.in + 9, w);
        rastmapCheckWidths(w);
        EXPECT_EQ(std::vector<std::int32_t>(w, w + 9), std::vector<std::int32_t>(c.out, c.out + 9));
    }
}

TEST_F(MapRun, ParametersConvertAtTheResolutionOfEachRead) {
    const double widths[8] = {0.001, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07};
    set_mapparam_units(map_units::kInches);
    set_mapparam_val(map_value::kLineWidthMax, 0.16);
    set_mapparam_val(map_value::kSmoothing, 3.7);
    set_mapparam_widths(widths);
    EXPECT_EQ(get_mapparam(map_value::kLineWidthMax, 400), 64);
    EXPECT_EQ(get_mapparam(map_value::kSmoothing, 400), 3);
    EXPECT_EQ(get_mapparam_widths(0, 400)[0], 0);
    EXPECT_EQ(get_mapparam_widths(0, 400)[7], 28);
    set_mapparam_units(map_units::kMillimetres);
    set_mapparam_val(map_value::kLineWidthMax, 25.4);
    EXPECT_EQ(get_mapparam(map_value::kLineWidthMax, 200), 200);
}

VrRecord* Junction() {
    return V_Create_record(kVrBlob);
}

VrRecord* Line(VrRecord* from, VrRecord* to, VrPoint a, VrPoint b) {
    VrRecord* r = V_Create_record(kVrLine);
    r->startJunction = from, r->endJunction = to;
    r->x1 = a.x * 1024, r->y1 = a.y * 1024, r->x2 = b.x * 1024, r->y2 = b.y * 1024;
    return r;
}

std::vector<std::vector<double>> arrays;
std::int32_t CollectArray(std::int32_t type, const std::int32_t* values) {
    if (type != output_type::kPointArray) return 0;
    const auto* d = reinterpret_cast<const double*>(values);
    arrays.emplace_back(d, d + 2 + 2 * static_cast<std::size_t>(d[1]));
    return 0;
}

// A line, a curve of five points (one of them the pixel (0, 0)) and a line drawn backwards,
// chained head to tail: one array of 2 + 5 + 2 - 3 + 1 = 7 points.
TEST_F(MapRun, PolylineIsOnePointArrayCountedByPoints) {
    VrRecord* j0 = Junction();
    VrRecord* j1 = Junction();
    VrRecord* j2 = Junction();
    VrRecord* j3 = Junction();
    VrRecord* first = Line(j0, j1, {10, 10}, {20, 10});
    VrRecord* curve = V_Create_record(kVrCurve);
    curve->startJunction = j1, curve->endJunction = j2;
    curve->pointCount = 5;
    curve->points = static_cast<VrPointBlock*>(kx::vrCalloc(1, sizeof(VrPointBlock)));
    const VrPoint points[5] = {{20, 10}, {10, 5}, {0, 0}, {5, 20}, {30, 30}};
    for (int i = 0; i < 5; ++i)
        curve->points->points[i] = std::uint32_t(points[i].x) | std::uint32_t(points[i].y) << 16;
    VrRecord* last = Line(j3, j2, {40, 30}, {30, 30});
    VrRecord* polyline = V_Create_record(kVrPolyline);
    polyline->startJunction = j0;
    polyline->x1 = 10 * 1024 + 700, polyline->y1 = 10 * 1024;
    polyline->width = 10;
    VrListLink* links[3];
    VrRecord* members[3] = {first, curve, last};
    for (int i = 0; i < 3; ++i) {
        links[i] = V_Create_listlink();
        links[i]->member = members[i];
    }
    links[0]->next = links[1], links[1]->next = links[2];
    polyline->members = links[0];
    polyline->memberCount = 3;
    arrays.clear();
    rastmapOutputPolyline(polyline, CollectArray);
    ASSERT_EQ(arrays.size(), 1u);
    const std::vector<double> expected{2048, 7, 10, 10, 20, 10, 10, 5, 0, 0, 5, 20, 30, 30, 40, 30};
    EXPECT_EQ(arrays[0], expected);
    EXPECT_EQ(polyline->memberCount, 0);
}

TEST_F(MapRun, JunctionsAreProcessedOnce) {
    VrDatabaseHandle* db = vrCreateVrDatabaseHandle();
    VrProcessJunctions(db);
    EXPECT_THROW(VrProcessJunctions(db), kx::ToolkitFatalError);
    vrFreeDatabase(db);
}

// A gentle wave along x and the same wave along y, crossing once near (300, 300).
TEST_F(MapRun, CrossingWavesAreTwoPolylinesThroughTheCrossing) {
    PicturePtr p = MakePicture(600, 600);
    const auto wave = [](double t) { return 300 + 20 * std::sin(t / 30); };
    for (double t = 100; t < 500; ++t) {
        Stroke(p.get(), t, wave(t), t + 1, wave(t + 1), 5);
        Stroke(p.get(), wave(t), t, wave(t + 1), t + 1, 5);
    }
    const double widths[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<std::vector<double>> first;
    for (int repeat = 0; repeat < 2; ++repeat) {
        arrays.clear();
        ASSERT_EQ(vrMapR2vRun(p.get(), 20, widths, 2, 1, 0, 0, 0, map_units::kPixels, CollectArray),
                  run_result::kDone);
        ASSERT_EQ(arrays.size(), 2u);
        int alongX = 0, alongY = 0;
        for (const auto& a : arrays) {
            const double x0 = a[2], y0 = a[3], x1 = a[a.size() - 2], y1 = a[a.size() - 1];
            alongX += std::fabs(x1 - x0) > 380 && std::fabs(y1 - y0) < 40;
            alongY += std::fabs(y1 - y0) > 380 && std::fabs(x1 - x0) < 40;
        }
        EXPECT_EQ(alongX, 1);
        EXPECT_EQ(alongY, 1);
        if (repeat == 0) first = arrays;
    }
    EXPECT_EQ(arrays, first) << "a second run gives the same output";
}

TEST_F(MapRun, BlankPictureGivesNoResult) {
    PicturePtr p = MakePicture(100, 100);
    const double widths[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(vrMapR2vRun(p.get(), 20, widths, 2, 1, 0, 0, 0, map_units::kPixels, CollectArray),
              run_result::kNoResult);
}

}  // namespace
}  // namespace zun::r2vtool::test
