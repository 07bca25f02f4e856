// The vectorising driver's questions and the packet values it derives from the settings.
#include <numbers>

#include "shell/dialog_options.h"
#include "shell/keyword_tables.h"
#include "vectorize/vectorize_driver.h"
#include "vectorize_session.h"

namespace {

class VectorizeDriver : public vectorize_test::Session {
protected:
    void SetUp() override {
        Session::SetUp();
        LoadKeywordTables();
        VectorizeOptions() = VectorizeOptionsState{};
        PreferredAngles() = PreferredAngleLists{};
    }
};

TEST(VectorizeValues, AlignmentWidthAndFoldedLineAngles) {
    EXPECT_EQ(AlignmentWidthOf(18), 26);
    EXPECT_EQ(AlignmentWidthOf(0), 3);
    const struct {
        gPoint to;
        double degrees;
    } cases[] = {{{1, 1}, 45}, {{-1, -1}, 45}, {{0, -1}, 90}, {{-1, 1}, -45},
                 {{0, 1}, 90}, {{-1, 0}, 0},   {{1, -1}, -45}};
    for (const auto& c : cases)
        EXPECT_NEAR(FoldLineAngle({0, 0}, c.to), c.degrees, 1e-12) << c.to.x << "," << c.to.y;
}

TEST_F(VectorizeDriver, PreferredAnglesFollowRectifyAndTheAngleMode) {
    PreferredAngles().typed = {{{-1, 0}, {0.5, 4}}, {{-1, 0}, {1.0, 6}}};
    PreferredAngles().picked = {{{10, 20}, {0.25, 3}}};
    const auto orthogonal = RectifyVertices(kVectorizeConvert, 0, kAnglesOrthogonal);
    ASSERT_EQ(orthogonal.size(), 4u);
    EXPECT_DOUBLE_EQ(orthogonal[1].x, 0.0);
    EXPECT_DOUBLE_EQ(orthogonal[3].x, std::numbers::pi / 2);
    EXPECT_TRUE(RectifyVertices(kVectorizeConvert, 0, kAnglesNone).empty());
    // Edge runs take no angle mode: only the typed angles of rectify.
    EXPECT_TRUE(RectifyVertices(kVectorizeEdgeRun, 0, kAnglesOrthogonal).empty());
    EXPECT_EQ(RectifyVertices(kVectorizeEdgeRun, 1, kAnglesOrthogonal).size(), 4u);
    const auto both = RectifyVertices(kVectorizeConvert, 1, kAnglesReference);
    ASSERT_EQ(both.size(), 6u);
    EXPECT_DOUBLE_EQ(both[1].x, 0.5);
    EXPECT_DOUBLE_EQ(both[3].x, 1.0);
    EXPECT_DOUBLE_EQ(both[4].x, 10);
    EXPECT_DOUBLE_EQ(both[5].y, 3);
}

TEST_F(VectorizeDriver, AStrokeWidthIsStoredOnlyWhenOneIsGiven) {
    CurrentSettings().units = kUnitsMillimetres;
    VectorizeOptions().VectorizeWidthMode = kWidthFixedTyped;
    double width = 0.5;
    bool given = false;
    Answer("\n");
    ASSERT_EQ(VectorizeSmoothWidthPrompt(&width, &given), 1) << Output();
    EXPECT_FALSE(given);
    EXPECT_DOUBLE_EQ(width, 0.5);
    EXPECT_EQ(VectorizeOptions().VectorizeWidthMode, kWidthFixedTyped);

    Answer("2.54\n");
    ASSERT_EQ(VectorizeSmoothWidthPrompt(&width, &given), 1) << Output();
    EXPECT_TRUE(given);
    EXPECT_DOUBLE_EQ(width, 0.1);

    given = false;
    Answer("Auto\n");
    ASSERT_EQ(VectorizeSmoothWidthPrompt(&width, &given), 1) << Output();
    EXPECT_FALSE(given);
    EXPECT_EQ(VectorizeOptions().VectorizeWidthMode, kWidthAverage);
    Answer("^C\n");
    EXPECT_EQ(VectorizeSmoothWidthPrompt(&width, &given), 0);
}

TEST_F(VectorizeDriver, EnterAtTheStrokeWidthRepeatsAPenTableOrMeasuringChoice) {
    CurrentSettings().lineWidthA = 0.02;
    CurrentSettings().resolution = 200;
    CurrentSettings().unitsPerInchX = 1;
    CurrentSettings().pens[1].width = 0.01;
    double width = 0.5;
    bool given = false;
    // Measuring: Enter asks for a line again; with no raster under the pick the default pen
    // width (4 pixels) is the measure.
    VectorizeOptions().VectorizeWidthMode = kWidthMeasuredPick;
    Answer("\n1,1\n");
    ASSERT_EQ(VectorizeSmoothWidthPrompt(&width, &given), 1) << Output();
    EXPECT_TRUE(Printed("Pick a point on a raster line")) << Output();
    EXPECT_TRUE(given);
    EXPECT_DOUBLE_EQ(width, 0.02);
    // The pen table: Enter opens its editor again (here pen 2 becomes 0.03).
    VectorizeOptions().VectorizeWidthMode = kWidthPenTable;
    Answer("\n2\n0.03\n0\n");
    ASSERT_EQ(VectorizeSmoothWidthPrompt(&width, &given), 1) << Output();
    EXPECT_DOUBLE_EQ(CurrentSettings().pens[1].width, 0.03);
    EXPECT_EQ(VectorizeOptions().VectorizeWidthMode, kWidthPenTable);
}

TEST_F(VectorizeDriver, EdgeRunsAskNoAngleModeAndSmoothingIsAskedUntilItFits) {
    double width = 0;
    bool given = false;
    // Mode, elevation, keep raster.
    Answer("\n\n\n");
    ASSERT_EQ(VectorizeSettingsPrompt(kVectorizeEdgeRun, &width, &given), 1) << Output();
    EXPECT_FALSE(Printed("Line angles"));
    // Outlines: curve output, smoothing 0 refused, then 9.
    Answer("Arcs\nSpline\n0\n9\n\n\n");
    ASSERT_EQ(VectorizeSettingsPrompt(kVectorizeEdgeRun, &width, &given), 1) << Output();
    EXPECT_EQ(VectorizeOptions().VectorizeContourMode, 1);
    EXPECT_EQ(VectorizeOptions().VectorizeSpline, 1);
    EXPECT_EQ(VectorizeOptions().VectorizeSmoothing, 1);
}

TEST_F(VectorizeDriver, PickedLineModeWithoutLinesKeepsTheListAndTheMode) {
    PreferredAngles().picked = {{{10, 20}, {0.25, 3}}};
    double width = 0;
    bool given = false;
    // Lines; angle mode Map, no line picked; pen output; rectify, arrowheads, line styles,
    // promote; gap; elevation; keep raster.
    Answer("\nMap\n\n\n\n\n\nYes\n\n\n\n");
    ASSERT_EQ(VectorizeSettingsPrompt(kVectorizeConvert, &width, &given), 1) << Output();
    EXPECT_EQ(VectorizeOptions().VectorizeAngleMode, kAnglesReference);
    EXPECT_EQ(VectorizeOptions().VectorizeLinear, 1);
    EXPECT_EQ(PreferredAngles().picked.size(), 1u);
    Answer("\nNone\n\n\n\n\n\n\n\n\n");
    ASSERT_EQ(VectorizeSettingsPrompt(kVectorizeConvert, &width, &given), 1) << Output();
    EXPECT_EQ(VectorizeOptions().VectorizeAngleMode, kAnglesNone);
}

TEST_F(VectorizeDriver, PickedLinesStopAtTwentyEntries) {
    PreferredAngles().picked.assign(19, PreferredAngle{{1, 1}, {0.1, 2}});
    // Two lines, each with its angle kept and a distance; then Enter.
    Answer("0,0\n10,10\n\n5\n0,0\n10,0\n\n5\n\n");
    double width = 0;
    bool given = false;
    EXPECT_EQ(VectorizeInputHelper(kPickLines, &width, &given), 2) << Output();
    ASSERT_EQ(PreferredAngles().picked.size(), 20u);
    EXPECT_NEAR(PreferredAngles().picked[19].angleAndDistance.x, std::numbers::pi / 4, 1e-12);
}

}  // namespace
