// Recognition parameters: the defaults of the two types, and the standard widths set afresh.
#include "toolkit/cr2vlib/vr_param.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {
namespace {

class Param : public PoolTest {};

TEST_F(Param, EachTypeHasItsDefaults) {
    struct Case {
        std::int32_t type;
        std::uint8_t stored;
        std::uint16_t noiseMax, lineWidthMax, smoothing;
        std::int32_t stages;  // DesegVec, DesegArc and arrowheads alike
        std::uint16_t widths[kVrStdWidthCount];
    };
    const Case cases[] = {
        {kVrCadType, kVrCadType, 4, 32, 0, 1, {5, 10, 15, 20, 25, 30, 32, 32}},
        {kVrMapType, kVrMapType, 2, 20, 2, 0, {3, 6, 9, 12, 15, 18, 20, 20}},
        {7, kVrMapType, 2, 20, 2, 0, {3, 6, 9, 12, 15, 18, 20, 20}},  // any other type is map
    };
    for (const Case& c : cases) {
        VrRecogParam* p = vrCreateVrRecogParam(c.type);
        EXPECT_EQ(p->type, c.stored) << c.type;
        EXPECT_EQ(p->resolution, 400);
        EXPECT_EQ(p->noiseMin, 0);
        EXPECT_EQ(p->noiseMax, c.noiseMax) << c.type;
        EXPECT_EQ(p->lineWidthMax, c.lineWidthMax) << c.type;
        EXPECT_EQ(p->textMax, 32);
        EXPECT_EQ(p->textOption, text_option::kVectorise);
        EXPECT_EQ(p->smoothing, c.smoothing) << c.type;
        EXPECT_EQ(p->stdWidthEnd, -1);
        for (std::int32_t k = 0; k < kVrStdWidthCount; ++k)
            EXPECT_EQ(p->stdWidths[k], c.widths[k]) << c.type << " width " << k;
        EXPECT_EQ(p->desegVec, c.stages) << c.type;
        EXPECT_EQ(p->desegArc, c.stages) << c.type;
        EXPECT_EQ(p->arrowheads, c.stages) << c.type;
        vrFreeVrRecogParam(p);
    }
}

TEST_F(Param, StandardWidthsAreSetWithTheirEnd) {
    VrRecogParam* p = vrCreateVrRecogParam(kVrCadType);
    vrSetRecogStdWidths(p, 2, 4, 6, 8, 10, 12, 14, 16, -1);
    for (std::int32_t k = 0; k < kVrStdWidthCount; ++k) EXPECT_EQ(p->stdWidths[k], 2 * (k + 1));
    EXPECT_EQ(p->stdWidthEnd, -1);
    vrFreeVrRecogParam(p);
}

}  // namespace
}  // namespace zun::cr2vlib::test
