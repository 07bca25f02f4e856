// Piece making and merging on vertex lists of known shape: the partition breaks at corners only,
// a slight bend becomes one flat curve, a quarter circle one arc, and a small object's pieces
// merge into lines only.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolkit/cr2vlib/vr_pieces.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib::test {
namespace {

struct Vertices {
    std::vector<std::uint16_t> xs, ys;
};

// The vertices of an 8-connected pixel path: its first pixel, every pixel where the step
// direction changes, and its last pixel.
Vertices PathVertices(const std::vector<std::pair<int, int>>& path) {
    Vertices v;
    int previous = -1;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const int dx = path[i + 1].first - path[i].first, dy = path[i + 1].second - path[i].second;
        const int code = (dx + 1) * 3 + (dy + 1);
        if (code != previous) {
            v.xs.push_back(static_cast<std::uint16_t>(path[i].first));
            v.ys.push_back(static_cast<std::uint16_t>(path[i].second));
        }
        previous = code;
    }
    v.xs.push_back(static_cast<std::uint16_t>(path.back().first));
    v.ys.push_back(static_cast<std::uint16_t>(path.back().second));
    return v;
}

// The pixels of a segment, one a column (|slope| <= 1), without the last.
void AddSegment(std::vector<std::pair<int, int>>& path, int x0, int y0, int x1, int y1) {
    const int n = std::abs(x1 - x0);
    for (int i = 0; i < n; ++i)
        path.emplace_back(x0 + (x1 > x0 ? i : -i),
                          y0 + static_cast<int>(std::lround(double(y1 - y0) * i / n)));
}

std::vector<std::pair<int, int>> QuarterCircle(int cx, int cy, int r) {
    std::vector<std::pair<int, int>> path;
    for (double t = 0; t <= M_PI / 2 + 1e-9; t += 0.2 / r) {
        const std::pair<int, int> p{cx + static_cast<int>(std::lround(r * std::cos(t))),
                                    cy - static_cast<int>(std::lround(r * std::sin(t)))};
        if (path.empty() || path.back() != p) path.push_back(p);
    }
    return path;
}

std::vector<const VrPiece*> Present(const VrPieceSet& set) {
    std::vector<const VrPiece*> out;
    for (const VrPiece& p : set.pieces)
        if (p.present) out.push_back(&p);
    return out;
}

TEST(Pieces, PartitionBreaksAtCornersOnly) {
    struct Case {
        std::vector<std::uint16_t> xs, ys;
        std::vector<std::int16_t> breaks;
    };
    const Case cases[] = {
        {{0, 10, 10}, {0, 0, 10}, {0, 1, 2, -1}},                     // an L
        {{0, 10, 20, 30}, {0, 1, 0, 1}, {0, 3, -1}},                  // a wobble within a pixel
        {{0, 10, 20, 30, 40}, {0, 0, 6, 0, 0}, {0, 1, 2, 3, 4, -1}},  // a spike
        {{5, 5}, {5, 5}, {0, 1, -1}},                                 // ends that coincide
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> breaks(c.xs.size() + 2);
        PRTITION(breaks.data(), c.xs.data(), c.ys.data(), static_cast<std::int32_t>(c.xs.size()),
                 2);
        breaks.resize(c.breaks.size());
        EXPECT_EQ(breaks, c.breaks);
    }
}

TEST(Pieces, SlightBendIsOneFlatCurve) {
    std::vector<std::pair<int, int>> path;
    AddSegment(path, 10, 10, 70, 30);
    AddSegment(path, 70, 30, 130, 54);
    path.emplace_back(130, 54);
    const Vertices v = PathVertices(path);
    VrPieceSet set;
    set.Build(v.xs, v.ys, 1);
    ASSERT_GT(set.pieces.size(), 1u);
    set.vrMergePieces();
    const auto kept = Present(set);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->kind, kVrFlatCurve);  // a circle fits within half a pixel, a line within one
    EXPECT_EQ(kept[0]->acc.n, path.size() + set.pieces.size() - 1);  // break pixels count twice
    EXPECT_EQ(set.table[0].x1, 10);
    EXPECT_EQ(set.table[0].x2, 130);
}

TEST(Pieces, QuarterCircleGrowsIntoOneArc) {
    const auto path = QuarterCircle(100, 100, 60);
    const Vertices v = PathVertices(path);
    VrPieceSet set;
    set.Build(v.xs, v.ys, 2);
    ASSERT_GT(set.pieces.size(), 2u);
    set.vrMergePieces();
    const auto kept = Present(set);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->kind, kVrArc);
    EXPECT_NEAR(kept[0]->x, 100, 1);
    EXPECT_NEAR(kept[0]->y, 100, 1);
    EXPECT_NEAR(kept[0]->radius, 60, 1);
}

TEST(Pieces, SmallObjectsMergeLinesOnly) {
    const auto path = QuarterCircle(100, 100, 60);
    const Vertices v = PathVertices(path);
    VrPieceSet set;
    set.Build(v.xs, v.ys, 1);
    set.vrMergeLinePieces();
    const auto kept = Present(set);
    ASSERT_GT(kept.size(), 1u);
    for (const VrPiece* p : kept) EXPECT_EQ(p->kind, kVrLine);
}

}  // namespace
}  // namespace zun::cr2vlib::test
