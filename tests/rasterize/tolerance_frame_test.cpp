// Tolerance frames measured from their strokes: the lines are caught in the stroke collector
// (with no image loaded the pixel of a drawing point is the point moved by half a pixel, so
// lengths are drawing units). The frames use the straightness symbol (one line, 0.36 symbol
// units wide), so no font is needed.
#include "rasterize/tolerance_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/cad/database.h"
#include "platform/cad/database_entities.h"
#include "rasterize/text_test_support.h"
#include "shell/pixel_coordinates.h"
#include "shell/settings.h"

namespace {

const std::wstring kStraightness = L"{\\Fgdt;u}";
const std::wstring kSeparator = L"%%v";

struct Segment {
    gPoint a, b;
    double Length() const { return std::hypot(b.x - a.x, b.y - a.y); }
    bool Vertical() const { return std::fabs(a.x - b.x) < 1e-9 && Length() > 1e-9; }
    bool Horizontal() const { return std::fabs(a.y - b.y) < 1e-9 && Length() > 1e-9; }
};

struct ListFree {
    void operator()(resbuf* list) const { acutRelRb(list); }
};

class ToleranceFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { texttest::LoadMainPrompts(); }
    void SetUp() override {
        acdbHostApplicationServices()->setWorkingDatabase(&db_);
        CurrentSettings().units = kUnitsInches;
        PointPairList& c = StrokeCollector();
        c.mode = kCollectStrokes;
        c.items.clear();
        c.count = 0;
    }
    void TearDown() override {
        StrokeCollector().mode = 0;
        CurrentSettings().units = kUnitsInches;
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }

    // An entity to read overrides from; with a height, it carries a text height override.
    void MakeEntity(double overrideHeight) {
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
        AcDbBlockTableRecord* space = nullptr;
        ASSERT_EQ(acdbOpenObject(space, db_.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        ASSERT_EQ(space->appendAcDbEntity(id, line), Acad::eOk);
        space->close();
        if (overrideHeight > 0) {
            std::unique_ptr<resbuf, ListFree> data(acutBuildList(1001, L"ACAD", 1000, L"DSTYLE",
                                                                 1002, L"{", 1070, 140, 1040,
                                                                 overrideHeight, 1002, L"}", 0));
            ASSERT_EQ(line->setXData(data.get()), Acad::eOk);
        }
        line->close();
        ASSERT_EQ(acdbGetAdsName(entity_, id), Acad::eOk);
    }

    int32_t Draw(const std::wstring& text) {
        gPoint origin{0, 0};
        const LinetypeDashes continuous;
        return RasterizeTolerance(entity_, L"", text, continuous, continuous, &origin, 1, nullptr);
    }

    static std::vector<Segment> Segments() {
        const PointPairList& c = StrokeCollector();
        std::vector<Segment> out;
        for (int32_t i = 0; i + 1 < c.count; i += 2) out.push_back({c.items[i], c.items[i + 1]});
        return out;
    }

    // The box heights (the longest vertical edges) and the symbol line's length.
    static double BoxHeight() {
        double tallest = 0;
        for (const Segment& s : Segments())
            if (s.Vertical()) tallest = std::max(tallest, s.Length());
        return tallest;
    }
    static double ShortestHorizontal() {
        double shortest = 1e9;
        for (const Segment& s : Segments())
            if (s.Horizontal()) shortest = std::min(shortest, s.Length());
        return shortest;
    }

    AcDbDatabase db_;
    ads_name entity_ = {0, 0};
};

TEST_F(ToleranceFrame, OneSymbolGivesABoxOfTheSymbolAndTwoGaps) {
    MakeEntity(0);
    ASSERT_EQ(Draw(kStraightness), kTextDrawn);
    // Four box edges and the symbol.
    EXPECT_EQ(Segments().size(), 5u);
    EXPECT_NEAR(BoxHeight(), 0.36, 1e-9);
    EXPECT_NEAR(ShortestHorizontal(), 0.36, 1e-9);
    // Gap, symbol, gap: the row is 0.09 + 0.36 + 0.09 long.
    double longest = 0;
    for (const Segment& s : Segments())
        if (s.Horizontal()) longest = std::max(longest, s.Length());
    EXPECT_NEAR(longest, 0.54, 1e-9);
}

TEST_F(ToleranceFrame, HeightOverrideDoublesTheSymbol) {
    MakeEntity(0.36);
    ASSERT_EQ(Draw(kStraightness), kTextDrawn);
    EXPECT_NEAR(BoxHeight(), 0.36 + 2 * 0.09, 1e-9);
    EXPECT_NEAR(ShortestHorizontal(), 0.72, 1e-9);
}

TEST_F(ToleranceFrame, MillimetreDrawingsTakeTheDefaultsTimesThirteenPointNine) {
    CurrentSettings().units = kUnitsMillimetres;
    MakeEntity(0);
    ASSERT_EQ(Draw(kStraightness), kTextDrawn);
    EXPECT_NEAR(BoxHeight(), 2.502 + 2 * 1.251, 1e-9);
    EXPECT_NEAR(ShortestHorizontal(), 0.36 * 13.9, 1e-9);
}

TEST_F(ToleranceFrame, SeparatorsOnlyBetweenCellsWithContentAndRowsStackDownward) {
    MakeEntity(0);
    // A leading separator draws nothing; the one between the symbols draws one line.
    ASSERT_EQ(Draw(kSeparator + kStraightness + kSeparator + kStraightness), kTextDrawn);
    int32_t verticals = 0;
    for (const Segment& s : Segments()) verticals += s.Vertical() ? 1 : 0;
    EXPECT_EQ(verticals, 3);

    StrokeCollector().count = 0;
    StrokeCollector().items.clear();
    ASSERT_EQ(Draw(kStraightness + L"\n" + kStraightness), kTextDrawn);
    // The first row is centred on the insertion point, the second lies below it: horizontal
    // edges 0.18 either side of the origin and one more 0.54 away on one of those sides.
    gPoint origin{0, 0};
    WcsToPixel(&origin);
    std::vector<double> offsets;
    for (const Segment& s : Segments()) {
        if (!s.Horizontal() || s.Length() < 0.5) continue;  // the symbols are shorter
        const double dy = s.a.y - origin.y;
        if (std::none_of(offsets.begin(), offsets.end(),
                         [&](double o) { return std::fabs(o - dy) < 1e-9; }))
            offsets.push_back(dy);
    }
    ASSERT_EQ(offsets.size(), 3u);
    std::sort(offsets.begin(), offsets.end(),
              [](double p, double q) { return std::fabs(p) < std::fabs(q); });
    EXPECT_NEAR(offsets[0] + offsets[1], 0, 1e-9);
    EXPECT_NEAR(std::fabs(offsets[0]), 0.18, 1e-9);
    EXPECT_NEAR(std::fabs(offsets[2]), 0.54, 1e-9);
}

TEST_F(ToleranceFrame, AKeyOutsideTheTableFailsTheFrame) {
    MakeEntity(0);
    EXPECT_EQ(Draw(L"{\\Fgdt;z}"), kTextFailed);
    EXPECT_EQ(SpecialSymbolIndex(L'j'), 0);
    EXPECT_EQ(SpecialSymbolIndex(L'p'), 18);
    EXPECT_EQ(SpecialSymbolIndex(L'z'), kSymbolNotFound);
}

TEST(ToleranceRows, BreaksAndTheFilesLineFeed) {
    texttest::LoadMainPrompts();
    using Rows = std::vector<std::wstring>;
    EXPECT_EQ(SplitToleranceRows(L"a\r\nb"), (Rows{L"a", L"", L"b"}));
    EXPECT_EQ(SplitToleranceRows(L"a^Jb"), (Rows{L"a", L"b"}));
    EXPECT_EQ(SplitToleranceRows(L"a\n"), (Rows{L"a", L""}));
}

}  // namespace
