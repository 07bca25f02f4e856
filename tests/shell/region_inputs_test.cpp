// Command-line questions and region inputs, answered from scripts through the host's editor.
#include <cmath>

#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/host_version.h"
#include "shell/region_inputs.h"
#include "shell/temporary_outline.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellSession;

constexpr double kDegree = 3.141592653589793 / 180.0;

const KeywordEntry kWindowTable[] = {{L"WINDOW", 7}, {L"CROSSING", 8}, {nullptr, -1}};

// Model-space entities that are not erased: the temporary outline's lines, if any are left.
int32_t ModelSpaceEntities() {
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, acdbCurDwg()->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return -1;
    AcDbBlockTableRecordIterator* it = nullptr;
    space->newIterator(it, true, true);
    int32_t count = 0;
    for (it->start(true, true); !it->done(); it->step(true, true)) ++count;
    delete it;
    space->close();
    return count;
}

class RegionInputs : public ShellSession {};

TEST_F(RegionInputs, PointOrKeywordReportsEachKindOfAnswerThroughTheStatus) {
    struct Case {
        const char* answer;
        int32_t result;
        int32_t status;
    } cases[] = {{"3,4", 1, 0},
                 {"", 0, kInputEmpty},
                 {"^C", 0, kInputCancelled},
                 {"c", 0, 8},
                 {"window", 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        SetInputStatus(0);
        Answer(std::string(c.answer) + "\n");
        gPoint point{-1, -1};
        EXPECT_EQ(GetPointOrKeyword(kWindowTable, L"Window Crossing", L"Point: ", &point),
                  c.result);
        EXPECT_EQ(GetInputStatus(), c.status);
        if (c.result)
            EXPECT_DOUBLE_EQ(point.y, 4);
        else
            EXPECT_DOUBLE_EQ(point.x, -1);  // untouched
    }
}

TEST_F(RegionInputs, ARubberBandedCancelIsAnInputErrorAndTheUndoWordAHit) {
    const gPoint base{0, 0};
    gPoint point{};
    int32_t hit = 0;
    Answer("^C\n");
    EXPECT_EQ(GetValueWithKeywords(0, L"Next: ", acedGetPoint, 1, &hit, base, &point), 0);
    EXPECT_EQ(GetInputStatus(), kInputError);
    Answer("u\n");
    EXPECT_EQ(GetValueWithKeywords(0, L"Next: ", acedGetPoint, 1, &hit, base, &point), 1);
    EXPECT_EQ(hit, 1);
}

TEST_F(RegionInputs, DistanceWithKeywordsAndWindowPointsTreatEnterAsTheirPartsSay) {
    double distance = -1;
    Answer("\n");
    EXPECT_EQ(GetDistanceWithKeywords(L"Distance: ", nullptr, &distance, L"Pick"), RTKWORD);
    distance = 2;
    Answer("\n");
    EXPECT_EQ(GetDistanceWithKeywords(L"Distance: ", nullptr, &distance, L"Pick"), 1);
    gPoint first{}, second{};
    Answer("5,6\n\n");
    EXPECT_EQ(GetWindowPoints(&first, &second), 1);
    EXPECT_DOUBLE_EQ(first.x, 0);
    EXPECT_DOUBLE_EQ(second.x, 5);
    EXPECT_DOUBLE_EQ(second.y, 6);
}

TEST_F(RegionInputs, APolygonClosesOnEnterAndLeavesNoOutlineOnAnyWayOut) {
    gPoint vertices[128];
    gPolygon polygon{0, 0, vertices};
    const int32_t before = ModelSpaceEntities();
    // Too few points.
    Answer("0,0\n10,0\n\n");
    EXPECT_EQ(GetPolygonPoints(nullptr, nullptr, L"First: ", L"Next: ", &polygon), 0);
    EXPECT_EQ(GetInputStatus(), kInputEmpty);
    EXPECT_EQ(ModelSpaceEntities(), before);
    // A cancel inside.
    Answer("0,0\n10,0\n^C\n");
    EXPECT_EQ(GetPolygonPoints(nullptr, nullptr, L"First: ", L"Next: ", &polygon), 0);
    EXPECT_EQ(GetInputStatus(), kInputError);
    EXPECT_EQ(ModelSpaceEntities(), before);
    // The bow tie's crossing point and the first point again are refused; a point on the last
    // is too close; undo drops a point; then Enter closes.
    Answer("0,0\n10,10\n10,0\n0,10\n0,0\n10,0.00001\n5,-5\nu\n5,-6\n\n");
    EXPECT_EQ(GetPolygonPoints(nullptr, nullptr, L"First: ", L"Next: ", &polygon), 1);
    EXPECT_TRUE(Printed("cross"));
    EXPECT_TRUE(Printed("too close"));
    EXPECT_EQ(ModelSpaceEntities(), before);
    ASSERT_EQ(polygon.vertcnt, 5);
    EXPECT_EQ(polygon.closed, kGeometryClosed);
    EXPECT_DOUBLE_EQ(vertices[3].y, -6);
    EXPECT_DOUBLE_EQ(vertices[4].x, vertices[0].x);
    EXPECT_DOUBLE_EQ(vertices[4].y, vertices[0].y);
    EXPECT_EQ(TemporaryOutline().count, 0);
}

TEST_F(RegionInputs, UndoAtTheSecondPointAsksTheFirstAgainAndAFenceTakesOnePoint) {
    gPoint vertices[128];
    gPolygon fence{0, 0, vertices};
    Answer("1,1\nu\n7,8\n\n");
    EXPECT_EQ(GetFencePoints(nullptr, nullptr, L"First: ", L"Next: ", &fence), 1);
    EXPECT_EQ(fence.vertcnt, 1);
    EXPECT_EQ(fence.closed, kGeometryOpen);
    EXPECT_DOUBLE_EQ(vertices[0].x, 7);
}

TEST_F(RegionInputs, APolygonOf126PointsCannotBeClosed) {
    // Points on a spiral-free zigzag: up one side, so no edge crosses another.
    auto picks = [](int32_t n) {
        std::string lines;
        for (int32_t i = 0; i < n; ++i)
            lines += std::to_string(i) + "," + std::to_string(i % 2 ? 1 : 0) + "\n";
        return lines;
    };
    gPoint vertices[128];
    gPolygon polygon{0, 0, vertices};
    // A zigzag closes back to its first point only if that edge crosses nothing; put the last
    // point high above so the closing edge runs clear.
    Answer(picks(124) + "62,500\n\n");
    EXPECT_EQ(GetPolygonPoints(nullptr, nullptr, L"F: ", L"N: ", &polygon), 1);
    EXPECT_EQ(polygon.vertcnt, 126);
    Answer(picks(125) + "62,500\n\n");
    EXPECT_EQ(GetPolygonPoints(nullptr, nullptr, L"F: ", L"N: ", &polygon), 0);
    EXPECT_TRUE(Printed("Too many"));
}

TEST_F(RegionInputs, ArcsThroughThreePointsRunThroughTheSecondPoint) {
    gArc arc{};
    Answer("1,0\n0,1\n-1,0\n");
    ASSERT_EQ(GetArcThroughPoints(nullptr, nullptr, L"1: ", L"2: ", L"3: ", nullptr, &arc, nullptr),
              1);
    EXPECT_NEAR(arc.stangle, 0, 1e-12);
    EXPECT_NEAR(arc.endangle, 180 * kDegree, 1e-12);
    Answer("-1,0\n0,1\n1,0\n");
    ASSERT_EQ(GetArcThroughPoints(nullptr, nullptr, L"1: ", L"2: ", L"3: ", nullptr, &arc, nullptr),
              1);
    EXPECT_NEAR(arc.stangle, 0, 1e-12);
    EXPECT_NEAR(arc.endangle, 180 * kDegree, 1e-12);
    Answer("0,0\n1,1\n2,2\n");
    EXPECT_EQ(GetArcThroughPoints(nullptr, nullptr, L"1: ", L"2: ", L"3: ", nullptr, &arc, nullptr),
              0);
    EXPECT_TRUE(Printed("one line"));
}

TEST_F(RegionInputs, SkewRotationAndScaleFollowTheirRules) {
    struct Skew {
        const char* second;
        double degrees;
    } skews[] = {{"-0.17364817766693,0.98480775301221", 10},
                 {"0.64278760968654,0.76604444311898", -40},
                 {"1,1", 45},
                 {"-1,1", 45},
                 {"1,0", 0}};
    for (const Skew& s : skews) {
        SCOPED_TRACE(s.second);
        Answer(std::string("0,0\n") + s.second + "\n");
        double angle = 99;
        ASSERT_EQ(GetSkewAngle(&angle), 1);
        EXPECT_NEAR(angle, s.degrees * kDegree, 1e-9);
    }
    // Reference 30 degrees, new angle 10 degrees: 340 degrees.
    double angle = 0;
    gPoint base{};
    Answer("0,0\nr\n30\n10\n");
    ASSERT_EQ(GetRotation(&angle, &base, 1), 1);
    EXPECT_NEAR(angle, 340 * kDegree, 1e-9);
    Answer("0,0\nr\n10\n30\n");
    ASSERT_EQ(GetRotation(&angle, &base, 1), 1);
    EXPECT_NEAR(angle, 20 * kDegree, 1e-9);

    double x = 1, y = 1;
    Answer("0,0\n2,3\n");
    ASSERT_EQ(GetScaleFactors(&base, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 3);
    // Measured with two corners; then Enter keeps the factors.
    Answer("1,1\nr\n3,5\n7,3\n");
    ASSERT_EQ(GetScaleFactors(&base, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, 0.5);
    Answer("0,0\n\n");
    ASSERT_EQ(GetScaleFactors(&base, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 3);
}

TEST_F(RegionInputs, ACornerOrValueRefusesTooLargeValuesAndMeasuresEitherSide) {
    const KeywordEntry table[] = {{L"MEASURE", 0}, {L"OTHER", 4}, {nullptr, -1}};
    double value = 0;
    Answer("12\n8\n");
    ASSERT_EQ(GetCornerOrValue(table, L"Measure Other", L"Value: ", 1, 10, &value), 1);
    EXPECT_DOUBLE_EQ(value, 8);
    EXPECT_EQ(GetInputStatus(), kInputTyped);
    EXPECT_TRUE(Printed("too large"));
    for (int32_t larger : {1, 0}) {
        Answer("m\n0,0\n4,7\n");
        ASSERT_EQ(GetCornerOrValue(table, L"Measure Other", L"Value: ", larger, 10, &value), 1);
        EXPECT_DOUBLE_EQ(value, larger ? 7 : 4);
        EXPECT_EQ(GetInputStatus(), kInputMeasured);
    }
    Answer("o\n");
    EXPECT_EQ(GetCornerOrValue(table, L"Measure Other", L"Value: ", 1, 10, &value), 0);
    EXPECT_EQ(GetInputStatus(), 4);
}

TEST_F(RegionInputs, ASizeIsACornerOrTwoTypedNumbers) {
    double width = 0, height = 0;
    SetInputStatus(55);
    Answer("0\n");
    EXPECT_EQ(GetSizeByCornerOrValue(L"P: ", L"C: ", L"H: ", &width, &height), 0);
    EXPECT_EQ(GetInputStatus(), 55);
    Answer("5\n3\n");
    ASSERT_EQ(GetSizeByCornerOrValue(L"P: ", L"C: ", L"H: ", &width, &height), 1);
    EXPECT_DOUBLE_EQ(width, 5);
    EXPECT_DOUBLE_EQ(height, 3);
    Answer("10,10\n4,7\n");
    ASSERT_EQ(GetSizeByCornerOrValue(L"P: ", L"C: ", L"H: ", &width, &height), 1);
    EXPECT_DOUBLE_EQ(width, -6);
    EXPECT_DOUBLE_EQ(height, -3);
}

TEST_F(RegionInputs, MessagesUseTheCommandLineUnlessTheHostAllowsBoxes) {
    SetHostVersion(11);
    SetDialogsEnabledFlag(3);
    ShowMessage(L"first note");
    EXPECT_TRUE(Printed("first note"));
    SetHostVersion(23);
    AnswerDialogs({L"ok"});
    ShowMessage(L"second note");
    EXPECT_FALSE(Printed("second note"));
    EXPECT_NE(console_.Transcript().find(L"second note"), std::wstring::npos);
    EXPECT_EQ(PrintAcadError(Acad::eOk, L"label"), Acad::eOk);
}

}  // namespace
