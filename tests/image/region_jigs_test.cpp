// The region jigs, dragged with answers from a script (each answer is one drag sample).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "image/region_jigs.h"
#include "platform/cad/editor_core.h"
#include "shell/prompt_table.h"

namespace {

constexpr double kPi = 3.141592653589793;

class CapturedOutput : public zun::cad::ConsoleOutput {
public:
    void Write(std::string_view text) override { text_ += text; }
    std::string text_;
};

class RegionJigs : public testing::Test {
protected:
    void SetUp() override {
        zun::cad::TheEditor().SetOutput(&output_);
        acDocManager->New();
    }
    void Answer(const std::string& lines) {
        script_ =
            std::make_unique<zun::cad::ScriptSource>("jig.scr", lines, std::vector<std::string>{});
        zun::cad::TheEditor().Input().SetBase(script_.get());
    }
    CapturedOutput output_;
    std::unique_ptr<zun::cad::ScriptSource> script_;
};

TEST_F(RegionJigs, ATwoPointCircleOnItsFirstPointKeepsTheFirstRadius) {
    gCircle circle{};
    Answer("4,2\n");
    ASSERT_EQ(DragCircleTwoPoint(L"Diameter: ", gPoint{0, 2}, &circle), 1);
    EXPECT_DOUBLE_EQ(circle.xcenter, 2);
    EXPECT_DOUBLE_EQ(circle.radius, 2);
    Answer("0,2\n");
    ASSERT_EQ(DragCircleTwoPoint(L"Diameter: ", gPoint{0, 2}, &circle), 1);
    EXPECT_DOUBLE_EQ(circle.radius, 0.025);
    Answer("^C\n");
    circle.radius = 9;
    EXPECT_EQ(DragCircleTwoPoint(L"Diameter: ", gPoint{0, 2}, &circle), 0);
    EXPECT_DOUBLE_EQ(circle.radius, 9);
}

TEST_F(RegionJigs, ACircleFromItsCentreNeedsACentre) {
    gCircle circle{};
    EXPECT_EQ(DragCircleFromCenter(nullptr, L"Radius: ", &circle), 0);
    Answer("\n");
    EXPECT_EQ(DragCircleFromCenter(L"Centre: ", L"Radius: ", &circle), 0);
    Answer("1,1\n3\n");
    ASSERT_EQ(DragCircleFromCenter(L"Centre: ", L"Radius: ", &circle), 1);
    EXPECT_DOUBLE_EQ(circle.xcenter, 1);
    EXPECT_DOUBLE_EQ(circle.radius, 3);
}

TEST_F(RegionJigs, TheArcRunsThroughTheThreePointsAndNoneComesOfALine) {
    gArc arc{};
    Answer("-1,0\n");
    ASSERT_EQ(DragArcRegion(gPoint{1, 0}, gPoint{0, 1}, L"End: ", &arc), 1);
    EXPECT_NEAR(arc.xcenter, 0, 1e-12);
    EXPECT_NEAR(arc.radius, 1, 1e-12);
    EXPECT_NEAR(arc.stangle, 0, 1e-12);
    EXPECT_NEAR(arc.endangle, kPi, 1e-12);
    Answer("2,-1\n");
    gArc unchanged{7, 7, 7, 7, 7};
    EXPECT_EQ(DragArcRegion(gPoint{0, 1}, gPoint{1, 0}, L"End: ", &unchanged), 0);
    EXPECT_DOUBLE_EQ(unchanged.radius, 7);
}

TEST_F(RegionJigs, ARotatedRectangleTakesItsWidthFromTheCursorAndFlipsAcrossItsSide) {
    struct Case {
        const char* cursor;
        double y;
    } cases[] = {{"3,2\n", 2}, {"-4,-1.5\n", -1.5}};
    for (const Case& c : cases) {
        gPoint corners[4] = {{0, 0}, {10, 0}, {}, {}};
        Answer(c.cursor);
        ASSERT_EQ(DragRotatedRectangleRegion(corners, L"Width: "), 1);
        EXPECT_NEAR(corners[2].x, 10, 1e-12);
        EXPECT_NEAR(corners[2].y, c.y, 1e-12);
        EXPECT_NEAR(corners[3].x, 0, 1e-12);
        EXPECT_NEAR(corners[3].y, c.y, 1e-12);
        EXPECT_DOUBLE_EQ(corners[1].x, 10);
    }
    // A side at 45 degrees: the corner is the cursor's foot on the perpendicular through p2.
    gPoint corners[4] = {{0, 0}, {1, 1}, {}, {}};
    Answer("0,2\n");
    ASSERT_EQ(DragCenterRectangleRegion(corners, L"Width: "), 1);
    EXPECT_NEAR(corners[2].x, 0, 1e-12);
    EXPECT_NEAR(corners[2].y, 2, 1e-12);
    EXPECT_NEAR(corners[1].x, 2, 1e-12);  // mirrored about the side's line
    EXPECT_NEAR(corners[1].y, 0, 1e-12);
}

TEST_F(RegionJigs, ThePolygonOutlineMovesFromTheBasePoint) {
    gPoint outline[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    gPoint final{};
    Answer("5,3\n");
    ASSERT_EQ(DragPolygonRegion(outline, gPoint{1, 1}, &final, L"To: "), 1);
    EXPECT_DOUBLE_EQ(outline[0].x, 4);
    EXPECT_DOUBLE_EQ(outline[2].y, 3);
    EXPECT_DOUBLE_EQ(final.x, 5);
}

}  // namespace

namespace {

// Under a rotated UCS the jig's regions are still in the UCS of the points given.
TEST_F(RegionJigs, RegionsStayInTheUcsOfTheirPoints) {
    acdbCurDwg()->setUcs(AcGePoint3d(3, 1, 0), AcGeVector3d(0, 1, 0), AcGeVector3d(-1, 0, 0));
    gCircle circle{};
    Answer("4,2\n");
    ASSERT_EQ(DragCircleTwoPoint(L"Diameter: ", gPoint{0, 2}, &circle), 1);
    EXPECT_NEAR(circle.xcenter, 2, 1e-12);
    EXPECT_NEAR(circle.ycenter, 2, 1e-12);
    EXPECT_NEAR(circle.radius, 2, 1e-12);
    gPoint corners[4] = {{0, 0}, {10, 0}, {}, {}};
    Answer("3,2\n");
    ASSERT_EQ(DragRotatedRectangleRegion(corners, L"Width: "), 1);
    EXPECT_NEAR(corners[2].x, 10, 1e-12);
    EXPECT_NEAR(corners[2].y, 2, 1e-12);
    gArc arc{};
    Answer("-1,0\n");
    ASSERT_EQ(DragArcRegion(gPoint{1, 0}, gPoint{0, 1}, L"End: ", &arc), 1);
    EXPECT_NEAR(arc.xcenter, 0, 1e-12);
    EXPECT_NEAR(arc.endangle, kPi, 1e-12);
}

}  // namespace
