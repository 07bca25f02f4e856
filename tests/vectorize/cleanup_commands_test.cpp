// The vector clean-up commands on drawn entities, through the host's own commands.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "shell/dialog_file.h"
#include "vectorize/cleanup_commands.h"
#include "vectorize_session.h"

namespace {

using vectorize_test::EntitiesOfType;

class Cleanup : public vectorize_test::Session {
protected:
    void SetUp() override {
        Session::SetUp();
        // Not the value the commands set while they run, so that a restore shows. (Running
        // object snaps stay off: they would move the points the tests draw with.)
        SetShort(L"CMDECHO", kEchoBefore);
    }
    static constexpr int16_t kEchoBefore = 1;
    static void SetShort(const wchar_t* name, int16_t value) {
        resbuf v{};
        v.restype = RTSHORT;
        v.resval.rint = value;
        acedSetVar(name, &v);
    }
    static int32_t Short(const wchar_t* name) {
        resbuf v{};
        acedGetVar(name, &v);
        return v.resval.rint;
    }
    static double Real(const wchar_t* name) {
        resbuf v{};
        acedGetVar(name, &v);
        return v.resval.rreal;
    }
    // The command echo and the object snap mode are as they were before the command.
    void ExpectVariablesRestored() const {
        EXPECT_EQ(Short(L"CMDECHO"), kEchoBefore);
        EXPECT_EQ(Short(L"OSMODE"), 0);
    }
};

double LineAngleDegrees(const vectorize_test::Entity& line) {
    double angle = std::atan2(line.Y(11) - line.Y(10), line.X(11) - line.X(10)) * 180 / M_PI;
    return angle < 0 ? angle + 360 : angle;
}

TEST(SkewTarget, SquareBandsWithTheirOpenAndClosedBounds) {
    const struct {
        double angle, expected;
    } cases[] = {{1.5, 0},   {3, 3},     {88, 88},     {88.5, 90}, {92, 90}, {178, 180}, {182, 180},
                 {268, 270}, {272, 270}, {358.5, 360}, {90, 90},   {45, 45}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SkewTargetAngle(c.angle, 2.0), c.expected) << c.angle;
}

TEST_F(Cleanup, StraightenTurnsNearlySquareLinesAboutTheirMidpoints) {
    const auto draw = [this](double degrees) {
        const double r = degrees * M_PI / 180;
        DrawLine(100, 100, 100 + 50 * std::cos(r), 100 + 50 * std::sin(r));
    };
    for (const double degrees : {1.5, 88.5, 3.0, 178.0, 88.0}) draw(degrees);
    // Every line; tolerances 0.5 and 11 refused, then 2.
    Answer("ALL\n\n0.5\n11\n2\n");
    EXPECT_EQ(CmdSnapLineAngles(), 1) << Output();
    const auto lines = EntitiesOfType(L"LINE");
    ASSERT_EQ(lines.size(), 5u);
    const double expected[] = {0, 90, 3, 180, 88};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NEAR(LineAngleDegrees(lines[i]), expected[i], 1e-9) << i << "\n" << Output();
    // The midpoint stays.
    const double r = 1.5 * M_PI / 180;
    EXPECT_NEAR((lines[0].X(10) + lines[0].X(11)) / 2, 100 + 25 * std::cos(r), 1e-9);
    ExpectVariablesRestored();
    // The accepted tolerance is offered at the next run.
    Answer("ALL\n\n\n");
    EXPECT_EQ(CmdSnapLineAngles(), 1);
    EXPECT_TRUE(Printed("<2.000000>")) << Output();
}

TEST_F(Cleanup, JoinGivesOneLineWhateverThePickOrder) {
    struct Piece {
        double x1, x2;
    };
    const std::array<Piece, 3> pieces = {{{0, 30}, {30, 60}, {60, 90}}};
    std::array<int, 3> order = {0, 1, 2};
    do {
        acedCommand(RTSTR, L"_ERASE", RTSTR, L"ALL", RTSTR, L"", 0);
        for (const Piece& p : pieces) DrawLine(p.x1, 10, p.x2, 10);
        std::string answers;
        for (const int i : order)
            answers += std::to_string((pieces[i].x1 + pieces[i].x2) / 2) + ",10\n";
        Answer(answers + "\n");
        EXPECT_EQ(CmdJoinLines(), 1) << Output();
        const auto lines = EntitiesOfType(L"LINE");
        ASSERT_EQ(lines.size(), 1u) << Output();
        EXPECT_DOUBLE_EQ(std::min(lines[0].X(10), lines[0].X(11)), 0);
        EXPECT_DOUBLE_EQ(std::max(lines[0].X(10), lines[0].X(11)), 90);
        ExpectVariablesRestored();
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Cleanup, JoinOfALineAndAPieceInsideItKeepsTheLongerExtent) {
    DrawLine(0, 0, 30, 0);
    DrawLine(6, 0, 15, 0);
    // The second piece is drawn on top, so a pick on it finds it.
    Answer("25,0\n10,0\n\n");
    EXPECT_EQ(CmdJoinLines(), 1) << Output();
    const auto lines = EntitiesOfType(L"LINE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(std::max(lines[0].X(10), lines[0].X(11)), 30);
    EXPECT_DOUBLE_EQ(std::min(lines[0].X(10), lines[0].X(11)), 0);
}

TEST_F(Cleanup, JoinRefusesRepeatsAndOtherEntitiesAndCancelJoinsNothing) {
    DrawLine(0, 0, 30, 0);
    DrawLine(30, 0, 60, 0);
    const ads_point centre = {100, 100, 0};
    acedCommand(RTSTR, L"_CIRCLE", RTPOINT, centre, RTREAL, 5.0, 0);
    Answer("15,0\n\n15,0\n100,105\n45,0\n^C\n");
    EXPECT_EQ(CmdJoinLines(), 0);
    EXPECT_EQ(EntitiesOfType(L"LINE").size(), 2u);
    ExpectVariablesRestored();
}

TEST_F(Cleanup, RemovingArrowheadsErasesOnlyTriangles) {
    const auto solid = [](double x, const double fourth[2]) {
        const ads_point a = {x, 0, 0}, b = {x + 10, 0, 0}, c = {x, 10, 0};
        const ads_point d = {fourth[0], fourth[1], 0};
        resbuf* list = acutBuildList(RTDXF0, L"SOLID", 10, a, 11, b, 12, c, 13, d, 0);
        acdbEntMake(list);
        acutRelRb(list);
    };
    const double triangle[2] = {0, 10};
    const double square[2] = {60, 10};
    solid(0, triangle);
    solid(50, square);
    Answer("All\n");
    EXPECT_EQ(CmdRemoveArrowheads(), 1) << Output();
    const auto left = EntitiesOfType(L"SOLID");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_DOUBLE_EQ(left[0].X(10), 50);
    ExpectVariablesRestored();
}

TEST_F(Cleanup, CirclesAlikeInDiameterModeKeepTheMode) {
    const ads_point c1 = {10, 10, 0}, c2 = {40, 10, 0};
    acedCommand(RTSTR, L"_CIRCLE", RTPOINT, c1, RTREAL, 3.0, 0);
    acedCommand(RTSTR, L"_CIRCLE", RTPOINT, c2, RTREAL, 4.0, 0);
    // Select both, pick the first as the reference, switch to diameter, give 10.
    Answer("ALL\n\n13,10\nDiameter\n10\n");
    EXPECT_EQ(CmdCircleAlike(), 1) << Output();
    const auto circles = EntitiesOfType(L"CIRCLE");
    ASSERT_EQ(circles.size(), 2u);
    for (const auto& circle : circles) EXPECT_DOUBLE_EQ(circle.Real(40), 5.0);
    Answer("ALL\n\n45,10\n\n");
    EXPECT_EQ(CmdCircleAlike(), 1) << Output();
    EXPECT_TRUE(Printed("Diameter [Diameter/Radius] <10.000000>")) << Output();
    ExpectVariablesRestored();
}

TEST_F(Cleanup, RelimitTrimsExtendsAndFilletsToABoundary) {
    resbuf radius{};
    radius.restype = RTREAL;
    radius.resval.rreal = 2.5;
    acedSetVar(L"FILLETRAD", &radius);
    DrawLine(50, -20, 50, 20);  // the boundary
    DrawLine(0, 0, 80, 0);      // crosses it: trimmed
    DrawLine(0, 10, 30, 10);    // short of it: extended
    DrawLine(0, 30, 40, 30);    // meets it at the boundary's end: filleted
    Answer("80,0\n50,5\n30,10\n50,12\n40,30\n50,20\n\n");
    EXPECT_EQ(CmdRelimitLines(), 0) << Output();
    const auto lines = EntitiesOfType(L"LINE");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_DOUBLE_EQ(lines[0].Y(11), 30) << Output();  // the boundary reaches the corner
    EXPECT_DOUBLE_EQ(lines[0].Y(10), -20);
    EXPECT_DOUBLE_EQ(lines[1].X(11), 50);
    EXPECT_DOUBLE_EQ(lines[2].X(11), 50);
    EXPECT_DOUBLE_EQ(lines[3].X(11), 50);
    EXPECT_DOUBLE_EQ(lines[3].X(10), 0);
    EXPECT_DOUBLE_EQ(Real(L"FILLETRAD"), 2.5);
    ExpectVariablesRestored();
}

TEST_F(Cleanup, ConcentricGivesEveryCircleAndArcTheReferenceCentre) {
    const ads_point c1 = {10, 10, 0}, c2 = {40, 10, 0};
    acedCommand(RTSTR, L"_CIRCLE", RTPOINT, c1, RTREAL, 3.0, 0);
    acedCommand(RTSTR, L"_CIRCLE", RTPOINT, c2, RTREAL, 4.0, 0);
    Answer("ALL\n\n13,10\n");
    EXPECT_EQ(CmdConcentric(), 1) << Output();
    for (const auto& circle : EntitiesOfType(L"CIRCLE")) {
        EXPECT_DOUBLE_EQ(circle.X(10), 10);
        EXPECT_DOUBLE_EQ(circle.Y(10), 10);
    }
    // The keyword asks for the centre as a point.
    Answer("ALL\n\nMeasure\n70,80\n");
    EXPECT_EQ(CmdConcentric(), 1) << Output();
    for (const auto& circle : EntitiesOfType(L"CIRCLE")) EXPECT_DOUBLE_EQ(circle.Y(10), 80);
    // Enter at the centre question gives no centre: the reference is asked again.
    Answer("ALL\n\nMeasure\n\nMeasure\n30,40\n");
    EXPECT_EQ(CmdConcentric(), 1) << Output();
    for (const auto& circle : EntitiesOfType(L"CIRCLE")) {
        EXPECT_DOUBLE_EQ(circle.X(10), 30);
        EXPECT_DOUBLE_EQ(circle.Y(10), 40);
    }
    ExpectVariablesRestored();
}

TEST_F(Cleanup, ContourElevationsRiseByTheIntervalAndOtherPicksDoNot) {
    for (const double y : {0.0, 20.0, 40.0}) {
        const ads_point a = {0, y, 0}, b = {50, y, 0};
        resbuf* list = acutBuildList(RTDXF0, L"LWPOLYLINE", 90, 2, 10, a, 10, b, 0);
        ASSERT_EQ(acdbEntMake(list), RTNORM);
        acutRelRb(list);
    }
    DrawLine(0, 60, 50, 60);
    ASSERT_EQ(LoadDialogFile(), 1);
    AnswerDialogs({L"b_elev = 100", L"c_int = 0", L"accept"});
    // A contour, the line, the two other contours, then eXit.
    Answer("25,0\n25,60\n25,20\n25,40\nX\n");
    EXPECT_EQ(CmdContourElevation(), 1) << Output();
    const auto contours = EntitiesOfType(L"LWPOLYLINE");
    ASSERT_EQ(contours.size(), 3u);
    const double expected[] = {100, 105, 110};
    for (size_t i = 0; i < contours.size(); ++i) {
        ASSERT_NE(contours[i].Group(38), nullptr) << Output();
        EXPECT_DOUBLE_EQ(contours[i].Real(38), expected[i]);
    }
    ExpectVariablesRestored();
}

}  // namespace
