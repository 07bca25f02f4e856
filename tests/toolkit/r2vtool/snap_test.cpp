// Raster snaps on small window pictures: end points, junctions, the nearest point of an arc and
// the pixel edge, with the order of kinds on a tie.
#include "r2v_test_support.h"
#include "toolkit/r2vtool/raster_snap.h"

namespace zun::r2vtool::test {
namespace {

using Snaps = RunTest;

struct SnapResult {
    std::int32_t status;
    std::int32_t kind;
    gPoint point;
};

SnapResult Snap(kx::TPicture* p, double x, double y, double aperture, std::int32_t mode) {
    SnapResult r{0, -1, {-1, -1}};
    r.status = r2vRasterSnap(p, {x, y}, aperture, mode, &r.point, &r.kind);
    return r;
}

// A "T": a bar along row 60 and a stem down from its middle.
PicturePtr Tee() {
    PicturePtr p = MakePicture(160, 160, 200);
    Stroke(p.get(), 20, 60, 140, 60, 5);
    Stroke(p.get(), 80, 60, 80, 140, 5);
    return p;
}

TEST_F(Snaps, JunctionsAndFreeEndsByMode) {
    const struct {
        double x, y;
        std::int32_t mode, kind;
        double ex, ey;
    } cases[] = {
        {83, 63, snap_kind::kIntersection, snap_kind::kIntersection, 80, 60},
        // The stem ends at the junction too: on a tie the end point wins.
        {83, 63, snap_kind::kEndPoint | snap_kind::kIntersection, snap_kind::kEndPoint, 80, 60},
        {23, 62, snap_kind::kEndPoint | snap_kind::kIntersection, snap_kind::kEndPoint, 20, 60},
        {50, 64, snap_kind::kNearest, snap_kind::kNearest, 50, 60},
    };
    for (const auto& c : cases) {
        PicturePtr p = Tee();
        const SnapResult r = Snap(p.get(), c.x, c.y, 10, c.mode);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.kind, c.kind) << c.x << "," << c.y << " mode " << c.mode;
        EXPECT_LT(std::hypot(r.point.x - c.ex, r.point.y - c.ey), 3.0) << c.x << "," << c.y;
    }
}

TEST_F(Snaps, NothingWithinTheApertureLeavesThePointAlone) {
    PicturePtr p = Tee();
    const SnapResult r = Snap(p.get(), 20, 130, 10, 15);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.kind, snap_kind::kNone);
    EXPECT_EQ(r.point.x, -1);
}

// A quarter arc from right of its centre round to below it: a pick on the undrawn side finds the
// nearest point of the drawn part, which is an end of the arc.
TEST_F(Snaps, NearestPointOfAnArcIsOnItsDrawnSide) {
    PicturePtr p = MakePicture(300, 300, 200);
    Ring(p.get(), 150, 150, 100, 5, 0.0, M_PI / 2);
    const SnapResult r = Snap(p.get(), 150, 80, 150, snap_kind::kNearest);
    ASSERT_EQ(r.kind, snap_kind::kNearest);
    EXPECT_GE(r.point.x, 240) << "not the undrawn top of the circle";
    EXPECT_GE(r.point.y, 145);
}

TEST_F(Snaps, PixelEdgeIsExact) {
    PicturePtr p = MakePicture(40, 40, 200);
    for (int y = 5; y < 20; ++y)
        for (int x = 25; x < 30; ++x) SetPixel(p.get(), x, y);
    SnapResult r = Snap(p.get(), 20.5, 10.25, 10, snap_kind::kPixelEdge);
    EXPECT_EQ(r.kind, snap_kind::kPixelEdge);
    EXPECT_DOUBLE_EQ(r.point.x, 25.0);
    EXPECT_DOUBLE_EQ(r.point.y, 10.25);
    // From inside the ink the edge of the nearest white pixel is found.
    r = Snap(p.get(), 28.5, 10.25, 10, snap_kind::kPixelEdge);
    EXPECT_EQ(r.kind, snap_kind::kPixelEdge);
    EXPECT_DOUBLE_EQ(r.point.x, 30.0);
    EXPECT_DOUBLE_EQ(r.point.y, 10.25);
}

}  // namespace
}  // namespace zun::r2vtool::test
