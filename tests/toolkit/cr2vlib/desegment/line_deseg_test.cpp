// The line desegmentation engine on hand-built rows of pieces meeting at blobs.
#include "toolkit/cr2vlib/desegment/vr_line_deseg.h"

#include <gtest/gtest.h>

#include "toolkit/cr2vlib/desegment/deseg_fixture.h"

namespace zun::cr2vlib::test {
namespace {

constexpr VrKindMask kStraight = kind_mask::kLines | kind_mask::kFlatCurves;

class LineDeseg : public DesegTest {
protected:
    void SetUp() override {
        DesegTest::SetUp();
        vrSetDesegDeviationLimit(kVrDefaultDesegDeviation);
    }
    // Pieces through the points, meeting at blobs.
    void Row(const std::vector<VrPoint>& points, std::uint16_t width = 10) {
        blobs.clear(), pieces.clear();
        for (const VrPoint& p : points) blobs.push_back(Blob(p.x, p.y));
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            pieces.push_back(Line(blobs[i], blobs[i + 1], points[i].x, points[i].y, points[i + 1].x,
                                  points[i + 1].y, width));
    }
    // The loose topological level.
    void Desegment(std::int32_t mapRule = 0) { vrTopoDesegLines(1, kStraight, 0, 2, 1, mapRule); }
    std::vector<VrRecord*> blobs, pieces;
};

TEST_F(LineDeseg, ThreePiecesComposeIntoOneLine) {
    Row({{0, 0}, {50, 0}, {100, 0}, {150, 0}});
    Desegment();
    ASSERT_EQ(Count(kVrDesegLine), 1);
    const VrRecord* line = All(kVrDesegLine)[0];
    EXPECT_EQ(std::min(line->x1, line->x2), 0);
    EXPECT_EQ(std::max(line->x1, line->x2), 150);
    EXPECT_EQ(line->regres->n, 153u);
    EXPECT_EQ(line->length, 153);
    EXPECT_EQ(line->width, 10);
    EXPECT_EQ(std::abs(line->dirX), 32767);
    for (const VrRecord* p : pieces) {
        EXPECT_EQ(p->owners[0], line);
        EXPECT_EQ(p->type & 0xfff, 0x401);
    }
}

TEST_F(LineDeseg, ChainsThatAreNeverComposed) {
    // Two pieces only.
    Row({{0, 0}, {50, 0}, {100, 0}});
    Desegment();
    EXPECT_EQ(Count(kVrDesegLine), 0);
    // The middle piece already has three owners.
    NewObject();
    Row({{0, 0}, {50, 0}, {100, 0}, {150, 0}});
    for (std::int32_t i = 0; i < 3; ++i) pieces[1]->owners[i] = Make(kVrDesegArc);
    pieces[1]->type |= type_bits::kAbsorbed;
    Desegment();
    EXPECT_EQ(Count(kVrDesegLine), 0);
    // A bend the fit cannot take.
    NewObject();
    Row({{0, 0}, {50, 0}, {90, 30}, {130, 60}});
    Desegment();
    EXPECT_EQ(Count(kVrDesegLine), 0);
}

TEST_F(LineDeseg, DeviationLimitDecidesAJogInTheRow) {
    // The middle piece climbs four pixels: too far off the first piece for the rescue.
    for (const std::int16_t limit : {0, 256}) {
        NewObject();
        Row({{0, 0}, {60, 0}, {120, 4}, {180, 4}});
        vrSetDesegDeviationLimit(limit);
        Desegment();
        EXPECT_EQ(Count(kVrDesegLine), limit == 0 ? 0 : 1) << limit;
    }
}

TEST_F(LineDeseg, MapRuleLeavesChainsThroughSimpleJunctions) {
    // Stubs at both ends give every junction of the row two references.
    Row({{0, 0}, {50, 0}, {100, 0}, {150, 0}});
    Line(blobs[0], Blob(0, 80), 0, 0, 0, 80);
    Line(blobs[3], Blob(150, 80), 150, 0, 150, 80);
    Desegment(1);
    EXPECT_EQ(Count(kVrDesegLine), 0);
    for (const VrRecord* p : pieces) EXPECT_NE(p->type & kVrMapRuleLeft, 0);
    // A free end is no simple junction: the chain is composed after all.
    NewObject();
    Row({{0, 0}, {50, 0}, {100, 0}, {150, 0}});
    Desegment(1);
    EXPECT_EQ(Count(kVrDesegLine), 1);
    // Nor is a branch.
    NewObject();
    Row({{0, 0}, {50, 0}, {100, 0}, {150, 0}});
    Line(blobs[0], Blob(0, 80), 0, 0, 0, 80);
    Line(blobs[3], Blob(150, 80), 150, 0, 150, 80);
    Line(blobs[2], Blob(100, 80), 100, 0, 100, 80);
    Desegment(1);
    EXPECT_EQ(Count(kVrDesegLine), 1);
}

TEST_F(LineDeseg, PiecesNarrowerThanOnePixelStillCompose) {
    Row({{0, 0}, {50, 0}, {100, 0}, {150, 0}}, 0);
    Desegment();
    ASSERT_EQ(Count(kVrDesegLine), 1);
    EXPECT_EQ(All(kVrDesegLine)[0]->width, 0);
    // The long-chain rescue divides by the mean width too.
    NewObject();
    Row({{0, 0}, {200, 0}, {260, 1}, {320, 1}}, 3);
    vrSetDesegDeviationLimit(0);
    Desegment();
    EXPECT_EQ(Count(kVrDesegLine), 1);
}

TEST(DirectionsAgree, ThresholdsGrowWithTheSpanRatio) {
    // 0.5 degrees apart: cos 0.99996.
    const std::int16_t x = 32763, y = 286;
    struct Case {
        std::int16_t dx1, dy1, dx2, dy2;
        std::int32_t span, agree;
    };
    const Case cases[] = {
        {0, 32767, 32766, 0, 100, 1},          // an axis-parallel +y chain skips the test
        {0, -32767, 32766, 0, 100, 0},         // but -y does not
        {23170, 23170, 23170, -23170, 10, 1},  // short candidates: any angle
        {32766, 1, x, y, 20, 1},               // half a degree within a degree
        {32766, 1, x, y, 21, 0},               // but not within 0.3 degrees
        {32766, 5, 32766, 5, 500, 1},          // the same direction to the last bit
    };
    for (const Case& c : cases)
        EXPECT_EQ(vrDirectionsAgree(c.dx1, c.dy1, c.dx2, c.dy2, c.span), c.agree) << c.span;
}

}  // namespace
}  // namespace zun::cr2vlib::test
