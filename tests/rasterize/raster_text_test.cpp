// The raster text object's angles and boxes, the MText attachment of a single-line text, and
// the TrueType path's text codes.
#include "rasterize/raster_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "rasterize/truetype_text.h"

namespace {

constexpr double kDegree = 3.141592653589793 / 180;

TEST(RasterTextAngles, SnapToFiveDegreesOnlyNearAStep) {
    struct Case {
        double degrees, expected;
    };
    const Case cases[] = {{33.7, 35}, {31, 30}, {32, 32}, {358.7, 360}, {0, 0}, {45.2, 45}};
    for (const Case& c : cases)
        EXPECT_NEAR(SnapAngleTo5Degrees(c.degrees * kDegree), c.expected * kDegree, 1e-12)
            << c.degrees;
}

TEST(RasterTextAngles, FoldIntoTheFirstQuadrant) {
    struct Case {
        double degrees, expected;
    };
    const Case cases[] = {{92, 88}, {90.5, 89.5}, {181, 1}, {-30, 30}, {270, 90}, {0, 0}};
    CGtext text;
    for (const Case& c : cases) {
        text.m_angle = c.degrees * kDegree;
        EXPECT_NEAR(FoldAngleToQuadrant(text), c.expected * kDegree, 1e-12) << c.degrees;
    }
}

TEST(RasterTextBox, TextNearlyAlongAnAxisKeepsItsExtentsOthersFollowTheirAngle) {
    const AcDbExtents extents(AcGePoint3d(10, 20, 0), AcGePoint3d(14, 23, 0));
    for (const double degrees : {90.5, 181.0}) {
        AcDbText text(AcGePoint3d(10, 20, 0), L"abc", AcDbObjectId(), 1, degrees * kDegree);
        CGtext box;
        box.m_angle = text.rotation();
        box.m_extents = extents;
        box.ComputeTextBox(text);
        EXPECT_DOUBLE_EQ(box.m_box[0].x, 10) << degrees;
        EXPECT_DOUBLE_EQ(box.m_box[2].y, 23) << degrees;
    }
    // At 92 degrees the box is turned: centred on the extents, the diagonal long, 1.15 high.
    AcDbText turned(AcGePoint3d(10, 20, 0), L"abc", AcDbObjectId(), 2, 92 * kDegree);
    CGtext box;
    box.m_angle = turned.rotation();
    box.m_extents = extents;
    box.ComputeTextBox(turned);
    const double along =
        std::hypot(box.m_box[1].x - box.m_box[0].x, box.m_box[1].y - box.m_box[0].y);
    const double across =
        std::hypot(box.m_box[3].x - box.m_box[0].x, box.m_box[3].y - box.m_box[0].y);
    EXPECT_NEAR(along, 5, 1e-9);
    EXPECT_NEAR(across, 2.3, 1e-9);
    EXPECT_NEAR((box.m_box[0].x + box.m_box[2].x) / 2, 12, 1e-9);
    EXPECT_NEAR((box.m_box[0].y + box.m_box[2].y) / 2, 21.5, 1e-9);
    EXPECT_NEAR(std::atan2(box.m_box[1].y - box.m_box[0].y, box.m_box[1].x - box.m_box[0].x),
                92 * kDegree, 1e-9);
}

TEST(RasterTextBox, MTextWiderThanItsFrameIsBoxedWhereItsTextRuns) {
    // A left-attached paragraph runs out of its frame to the right, a right-attached one to the
    // left, a centred one on both sides.
    struct Case {
        AcDbMText::AttachmentPoint attachment;
        double shift;
    };
    const Case cases[] = {
        {AcDbMText::kBottomLeft, 1}, {AcDbMText::kTopRight, -1}, {AcDbMText::kMiddleCenter, 0}};
    for (const Case& c : cases) {
        AcDbMText mtext;
        mtext.setTextHeight(1);
        mtext.setAttachment(c.attachment);
        mtext.setContents(L"MMMMMMMMMM");
        mtext.setWidth(mtext.actualWidth() - 2);
        CGtext box;
        box.m_extents = AcDbExtents(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 1, 0));
        box.ComputeMTextBox(mtext);
        EXPECT_EQ(box.m_boxWidened, 1);
        EXPECT_NEAR((box.m_box[0].x + box.m_box[2].x) / 2, 2 + c.shift, 1e-9) << c.attachment;
        EXPECT_NEAR(box.m_box[1].x - box.m_box[0].x, mtext.actualWidth(), 1e-9);
    }
}

TEST(RasterTextAttachment, FollowsTheTextsJustification) {
    struct Case {
        AcDb::TextHorzMode horizontal;
        AcDb::TextVertMode vertical;
        int32_t attachment;
    };
    const Case cases[] = {
        {AcDb::kTextLeft, AcDb::kTextBase, 7},  {AcDb::kTextRight, AcDb::kTextBottom, 9},
        {AcDb::kTextCenter, AcDb::kTextTop, 2}, {AcDb::kTextRight, AcDb::kTextVertMid, 6},
        {AcDb::kTextAlign, AcDb::kTextTop, 7},  {AcDb::kTextFit, AcDb::kTextBase, 7},
        {AcDb::kTextMid, AcDb::kTextBase, 5},
    };
    for (const Case& c : cases) {
        AcDbText text;
        text.setHorizontalMode(c.horizontal);
        text.setVerticalMode(c.vertical);
        EXPECT_EQ(MTextAttachmentForText(text), c.attachment) << c.horizontal << c.vertical;
    }
}

TEST(TrueTypeTextCodes, SignsPercentAndLineFlags) {
    struct Case {
        std::wstring in, out;
        int32_t underline, overline;
    };
    const Case cases[] = {
        {L"%%u", L"", 1, 0},           {L"50%%%", L"50%", 0, 0},
        {L"%%c10", L"\u00D810", 0, 0}, {L"%%123", L"%%123", 0, 0},
        {L"%%uA%%uB", L"AB", 1, 0},    {L"45%%d %%p0.1", L"45\u00B0 \u00B10.1", 0, 0},
        {L"%%oTop", L"Top", 0, 1},     {L"end%%", L"end%%", 0, 0},
    };
    for (const Case& c : cases) {
        std::wstring text = c.in;
        int32_t underline = 0, overline = 0;
        ApplyTextControlCodes(text, &underline, &overline);
        EXPECT_EQ(text, c.out);
        EXPECT_EQ(underline, c.underline);
        EXPECT_EQ(overline, c.overline);
    }
}

}  // namespace
