// The surface of PNGOUT's pictures: reduced scans keep their strokes, strokes are never thinner
// than a pixel, fills follow the even-odd rule.
#include "zuncad/picture_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/imaging/data_model.h"

namespace zun::zuncad {
namespace {

int32_t Luminance(Rgb c) {
    return (c.red * 299 + c.green * 587 + c.blue * 114) / 1000;
}

// A bitonal page of `columns` by `rows` pixels with one-pixel strokes: the rows and the columns
// listed, and the diagonal from the top left corner.
Atil::Image HairlinePage(int32_t columns, int32_t rows, const std::vector<int32_t>& lineRows,
                         const std::vector<int32_t>& lineColumns) {
    Atil::Image page({columns, rows}, Atil::BitonalModel());
    Atil::ImageContext pixels(page);
    for (const int32_t row : lineRows)
        for (int32_t x = 0; x < columns; ++x) pixels.put1(x, row, 1);
    for (const int32_t column : lineColumns)
        for (int32_t y = 0; y < rows; ++y) pixels.put1(column, y, 1);
    for (int32_t i = 0; i < std::min(columns, rows); ++i) pixels.put1(i, i, 1);
    return page;
}

TEST(PictureOfAScan, ReducedKeepsEveryOnePixelStrokeDarkAndThePaperWhite) {
    // The page is 600 by 400 pixels, placed as 600 by 400 drawing units; the picture shows it
    // at several reductions, turned or not.
    const std::vector<int32_t> lineRows = {37, 38, 101, 233, 399};
    const std::vector<int32_t> lineColumns = {0, 150, 151, 452};
    struct Case {
        double scale;  // picture pixels a page pixel
        double turn;   // radians
    };
    for (const Case c :
         {Case{1 / 2.34, 0}, Case{1 / 5.0, 0}, Case{1 / 17.0, 0}, Case{1 / 3.3, 0.4}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " turn " << c.turn);
        Atil::Image page = HairlinePage(600, 400, lineRows, lineColumns);
        const double cosine = std::cos(c.turn), sine = std::sin(c.turn);
        const PicturePoint origin{0, 0}, u{600 * cosine, 600 * sine}, v{-400 * sine, 400 * cosine};
        const PictureLoop outline = {origin, u, {u.x + v.x, u.y + v.y}, v};
        // The view from (-400, -10) to (600, 800) in drawing units.
        const auto width = static_cast<int32_t>(std::ceil(1000 * c.scale));
        const auto height = static_cast<int32_t>(std::ceil(810 * c.scale));
        PictureCanvas canvas(width, height, -400, -10, c.scale);
        canvas.PaintImage(page, origin, u, v, outline);
        // Along every stroke, at each page pixel of it, the picture pixel under it is at least
        // half dark.
        const auto darkUnder = [&](double x, double y) {
            const double wx = x * cosine - y * sine, wy = x * sine + y * cosine;
            const PicturePoint p = canvas.ToPicture(wx, wy);
            // A centre exactly on a pixel edge may go to either pixel.
            const auto onEdge = [](double q) { return std::fabs(q - std::round(q)) < 1e-6; };
            if (onEdge(p.x) || onEdge(p.y)) return true;
            return Luminance(canvas.At(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y))) <=
                   128;
        };
        int32_t missed = 0;
        for (const int32_t row : lineRows)
            for (int32_t x = 0; x < 600; ++x) missed += !darkUnder(x + 0.5, 400 - row - 0.5);
        for (const int32_t column : lineColumns)
            for (int32_t y = 0; y < 400; ++y) missed += !darkUnder(column + 0.5, 400 - y - 0.5);
        for (int32_t i = 0; i < 400; ++i) missed += !darkUnder(i + 0.5, 400 - i - 0.5);
        EXPECT_EQ(missed, 0);
        // Paper far from any stroke stays white.
        const PicturePoint blank =
            canvas.ToPicture(300 * cosine - 230 * sine, 300 * sine + 230 * cosine);
        EXPECT_EQ(canvas.At(static_cast<int32_t>(blank.x), static_cast<int32_t>(blank.y)), kPaper);
    }
}

TEST(PictureOfAScan, EnlargedShowsEachPixelAsASquareOfItsColour) {
    // Two by two pixels, black on the diagonal, shown ten picture pixels a page pixel.
    Atil::Image page({2, 2}, Atil::BitonalModel());
    Atil::ImageContext pixels(page);
    pixels.put1(0, 0, 1);
    pixels.put1(1, 1, 1);
    PictureCanvas canvas(20, 20, 0, 0, 10);
    canvas.PaintImage(page, {0, 0}, {2, 0}, {0, 2}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    for (int32_t row = 0; row < 20; ++row) {
        for (int32_t column = 0; column < 20; ++column) {
            const Rgb expected = (row < 10) == (column < 10) ? Rgb{0, 0, 0} : kPaper;
            EXPECT_EQ(canvas.At(column, row), expected) << column << ", " << row;
        }
    }
}

TEST(PictureStrokes, AHairlineIsOnePixelOfInkAcrossWhereverItLies) {
    // A horizontal hairline through pixel centres, along pixel edges, and a slanting one: each
    // picture column holds about one pixel of ink, and some of it at least half dark.
    struct Case {
        PicturePoint from, to;
    };
    for (const Case c :
         {Case{{2, 10.5}, {38, 10.5}}, Case{{2, 10.0}, {38, 10.0}}, Case{{2, 3.3}, {38, 17.9}}}) {
        SCOPED_TRACE(testing::Message() << c.from.y << " to " << c.to.y);
        PictureCanvas canvas(40, 24, 0, 0, 1);
        Coverage coverage(canvas, 0, 0, 40, 24);
        coverage.Stroke({c.from, c.to}, 0.1);  // asked thinner than a pixel
        for (int32_t column = 4; column < 36; ++column) {
            double sum = 0, most = 0;
            for (int32_t row = 0; row < 24; ++row) {
                sum += coverage.At(column, row);
                most = std::max<double>(most, coverage.At(column, row));
            }
            EXPECT_GE(most, 0.5) << column;
            EXPECT_NEAR(sum, 1.0 / std::cos(std::atan2(c.to.y - c.from.y, c.to.x - c.from.x)), 0.35)
                << column;
        }
    }
}

TEST(PictureFills, FollowTheEvenOddRuleWithShareAtTheEdges) {
    // A square of 20 with a square hole of 8, on a canvas of 30; the outer edge lies across the
    // middle of a pixel column.
    PictureCanvas canvas(30, 30, 0, 0, 1);
    Coverage coverage(canvas, 0, 0, 30, 30);
    coverage.Fill(
        {{{2.5, 2}, {22.5, 2}, {22.5, 22}, {2.5, 22}}, {{8, 8}, {16, 8}, {16, 16}, {8, 16}}});
    double area = 0;
    for (int32_t row = 0; row < 30; ++row)
        for (int32_t column = 0; column < 30; ++column) area += coverage.At(column, row);
    EXPECT_NEAR(area, 20 * 20 - 8 * 8, 0.5);
    EXPECT_EQ(coverage.At(12, 12), 0.0f);        // in the hole
    EXPECT_EQ(coverage.At(5, 5), 1.0f);          // inside
    EXPECT_NEAR(coverage.At(2, 10), 0.5, 1e-6);  // half the pixel column
    canvas.Paint(coverage, {255, 0, 0});
    EXPECT_EQ(canvas.At(5, 5), (Rgb{255, 0, 0}));
    EXPECT_EQ(canvas.At(2, 10), (Rgb{255, 128, 128}));
    EXPECT_EQ(canvas.At(12, 12), kPaper);
}

}  // namespace
}  // namespace zun::zuncad
