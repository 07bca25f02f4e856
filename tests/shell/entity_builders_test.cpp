// The CAD entity builders, read back through the host's entity lists.
#include <cmath>

#include "shell/dialog_options.h"
#include "shell/entity_builders.h"
#include "shell/settings.h"
#include "shell_fixture.h"

namespace {

class EntityBuilders : public shell_test::ShellSession {
protected:
    void SetUp() override {
        ShellSession::SetUp();
        SetConfigurationDefaults(CurrentSettings());
    }
};

// The value of a group of the last entity, or null when it has none.
struct LastEntity {
    LastEntity() {
        ads_name name;
        if (acdbEntLast(name) == RTNORM) list = acdbEntGet(name);
    }
    ~LastEntity() { acutRelRb(list); }
    const resbuf* Group(int16_t code) const {
        for (const resbuf* rb = list; rb; rb = rb->rbnext)
            if (rb->restype == code) return rb;
        return nullptr;
    }
    resbuf* list = nullptr;
};

TEST_F(EntityBuilders, TracedLinesAreStraightenedOnlyWhenNearlyLevelAndWithinTolerance) {
    // The unloaded image geometry has one pixel per drawing unit.
    struct Case {
        gLine line;
        double tolerance;
        gLine expected;
    } cases[] = {{{0, 0, 10, 0.3}, 0.5, {0, 0.15, 10, 0.15}},
                 {{0, 0, 10, 0.3}, 0.2, {0, 0, 10, 0.3}},
                 {{0, 0, 10, 1}, 5, {0, 0, 10, 1}},
                 {{0, 0, 0.3, 10}, 0.5, {0.15, 0, 0.15, 10}},
                 {{0, 0, 1, 1}, 5, {0, 0, 1, 1}},
                 {{2, 2, 2, 2}, 5, {2, 2, 2, 2}}};
    for (Case& c : cases) {
        EXPECT_EQ(MakeTracedLineEntity(&c.line, c.tolerance, -1, nullptr), 1);
        EXPECT_NEAR(c.line.y1, c.expected.y1, 1e-12);
        EXPECT_NEAR(c.line.y2, c.expected.y2, 1e-12);
        EXPECT_NEAR(c.line.x1, c.expected.x1, 1e-12);
        const LastEntity made;
        ASSERT_NE(made.Group(10), nullptr);
        EXPECT_NEAR(made.Group(11)->resval.rpoint[1], c.expected.y2, 1e-12);
    }
}

TEST_F(EntityBuilders, PensGiveColoursAndTheElevationGivesZ) {
    VectorizeOptions().EntityElevation = 2.5;
    gCircle circle{1, 2, 3};
    MakeCircleEntity(&circle, 0, -1, nullptr);
    {
        const LastEntity made;
        EXPECT_EQ(made.Group(62), nullptr);
        EXPECT_DOUBLE_EQ(made.Group(10)->resval.rpoint[2], 2.5);
        EXPECT_STREQ(made.Group(8)->resval.rstring, L"0");
    }
    gArc arc{0, 0, 1, 0.5, 1.5};
    MakeArcEntity(&arc, 0, 3, L"Traced");
    const LastEntity made;
    EXPECT_EQ(made.Group(62)->resval.rint, 4);
    EXPECT_STREQ(made.Group(8)->resval.rstring, L"Traced");
    EXPECT_DOUBLE_EQ(made.Group(51)->resval.rreal, 1.5);
}

TEST_F(EntityBuilders, TextHeightsSnapToTheStandardHeights) {
    RastSettings& settings = CurrentSettings();
    settings.units = 1;
    settings.cfg38Lengths[0] = 0.1;
    settings.cfg38Lengths[1] = 0.2;
    EXPECT_EQ(MakeTextEntity(0.16, gPoint{1, 1}, 90, L"A1", -1, nullptr), 1);
    {
        const LastEntity made;
        EXPECT_DOUBLE_EQ(made.Group(40)->resval.rreal, 0.2);
        EXPECT_NEAR(made.Group(50)->resval.rreal, 3.141592654 / 2, 1e-6);
        EXPECT_STREQ(made.Group(1)->resval.rstring, L"A1");
    }
    for (double& h : settings.cfg38Lengths) h = 0;
    resbuf size{};
    size.restype = RTREAL;
    size.resval.rreal = 0.75;
    acedSetVar(L"TEXTSIZE", &size);
    MakeTextEntity(0.16, gPoint{1, 1}, 0, L"B", -1, nullptr);
    const LastEntity made;
    EXPECT_DOUBLE_EQ(made.Group(40)->resval.rreal, 0.75);
    EXPECT_EQ(MakeTextEntity(0.16, gPoint{1, 1}, 0, nullptr, -1, nullptr), 0);
}

TEST_F(EntityBuilders, PolylinesAndSplinesReachModelSpace) {
    const gPoint points[] = {{0, 0}, {1, 0}, {1, 1}};
    EXPECT_EQ(MakePolylineEntity(3, points, 0, 0, nullptr), 1);
    {
        const LastEntity made;
        EXPECT_STREQ(made.Group(0)->resval.rstring, L"POLYLINE");
    }
    EXPECT_EQ(MakeSplineEntity(3, points, 0, 256, L"0"), 1);
    const LastEntity made;
    EXPECT_STREQ(made.Group(0)->resval.rstring, L"SPLINE");
    EXPECT_EQ(made.Group(62), nullptr);  // the host's colour is kept
}

TEST_F(EntityBuilders, LimitsGrowOnlyForABoxOutsideThem) {
    gExtents before{};
    GetDrawingExtents(&before);
    ExtendLimitsToBox(before.xmin + 1, before.ymin + 1, before.xmax - 1, before.ymax - 1);
    gExtents after{};
    GetDrawingExtents(&after);
    EXPECT_DOUBLE_EQ(after.xmax, before.xmax);
    ExtendLimitsToBox(-5, -5, 500, 400);
    GetDrawingExtents(&after);
    EXPECT_DOUBLE_EQ(after.xmin, -5) << Output();
    EXPECT_DOUBLE_EQ(after.ymax, 400);
}

}  // namespace
