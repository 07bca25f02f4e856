// Arrowheads through the whole CAD run: a filled head on a shaft becomes one triangle, a round dot
// at a line end does not.
#include "r2v_test_support.h"
#include "toolkit/r2vtool/r2v_runs.h"

namespace zun::r2vtool::test {
namespace {

using Arrowheads = RunTest;

std::int32_t RunWithArrowheads(const kx::TPicture* p, std::int32_t arrowheads) {
    Collected().clear();
    const gPolygon none{};
    return r2vCadVectorize(p, 10.0, 0, 10.0, 0, 1, 0, Collect, &none, arrowheads, 0, 0, 0);
}

// Shaft width, head base and head length (pixels).
TEST_F(Arrowheads, FilledHeadOnAShaftIsOneTriangleNearItsCorners) {
    const struct { double shaft, base, length; } arrows[] = {{3, 20, 50}, {5, 30, 60}};
    for (const auto& a : arrows) {
        PicturePtr p = MakePicture(400, 600);
        Stroke(p.get(), 100, 200, 400, 200, a.shaft);
        const double drawn[3][2] = {
            {400, 200 - a.base / 2}, {400, 200 + a.base / 2}, {400 + a.length, 200}};
        FillTriangle(p.get(), drawn[0][0], drawn[0][1], drawn[1][0], drawn[1][1], drawn[2][0],
                     drawn[2][1]);
        ASSERT_EQ(RunWithArrowheads(p.get(), 1), run_result::kDone);
        const auto triangles = OfType(output_type::kTriangle);
        ASSERT_EQ(triangles.size(), 1u) << a.shaft;
        for (const auto& corner : drawn) {
            double nearest = 1e9;
            for (int i = 0; i < 3; ++i)
                nearest = std::min(nearest, std::hypot(triangles[0].values[2 * i] - corner[0],
                                                       triangles[0].values[2 * i + 1] - corner[1]));
            EXPECT_LT(nearest, 6.0) << a.shaft << ": " << corner[0] << "," << corner[1];
        }
        ASSERT_EQ(RunWithArrowheads(p.get(), 0), run_result::kDone);
        EXPECT_TRUE(OfType(output_type::kTriangle).empty()) << "only when asked for";
    }
}

TEST_F(Arrowheads, RoundDotAtALineEndIsNoTriangle) {
    PicturePtr p = MakePicture(400, 600);
    Stroke(p.get(), 100, 200, 400, 200, 5);
    Ring(p.get(), 410, 200, 6, 12);
    ASSERT_EQ(RunWithArrowheads(p.get(), 1), run_result::kDone);
    EXPECT_TRUE(OfType(output_type::kTriangle).empty());
}

}  // namespace
}  // namespace zun::r2vtool::test
