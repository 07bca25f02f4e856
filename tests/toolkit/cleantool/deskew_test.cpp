// The skew estimate and the rotation, on synthetic pages whose rows lie on lines of known slope.
#include "toolkit/cleantool/deskew.h"

#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/cleantool/page_fixtures.h"

namespace zun::cleantool {
namespace {

using namespace testing;

struct SkewCase {
    double degrees;
    bool vertical;
};

class SkewOfTextPage : public ::testing::TestWithParam<SkewCase> {};

TEST_P(SkewOfTextPage, IsFoundAndStraightened) {
    TextPage t;
    t.slope = std::tan(GetParam().degrees * M_PI / 180.0);
    t.vertical = GetParam().vertical;
    TPicture* page = DrawTextPage(t);
    double angle = 0.0;
    TPicture* straight = Deskew(page, &angle);
    ASSERT_NE(straight, nullptr);
    EXPECT_NEAR(angle, std::atan(t.slope), 0.005);
    double again = 1.0;
    TPicture* same = Deskew(straight, &again);
    EXPECT_NEAR(again, 0.0, 0.0015);
    kestrix::FreeTPicture(same);
}

INSTANTIATE_TEST_SUITE_P(Angles, SkewOfTextPage,
                         ::testing::Values(SkewCase{2.0, false}, SkewCase{-2.0, false},
                                           SkewCase{0.5, false}, SkewCase{2.0, true},
                                           SkewCase{-1.0, true}));

}  // namespace
}  // namespace zun::cleantool
