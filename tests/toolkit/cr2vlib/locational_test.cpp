// The quadtree and the locational read against brute force.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_quadtree.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {
namespace {

TEST(Quadtree, SizesItsLevelsByTheBox) {
    VrQuadtree* small = vrCreateQuadtree(0, 0, 40, 20, 32);
    EXPECT_EQ(small->rootSize, 32);
    EXPECT_EQ(small->lastLevel, 0);
    VrQuadtree* big = vrCreateQuadtree(0, 0, 65535, 65535, 32);
    EXPECT_EQ(big->rootSize, 32768);
    EXPECT_EQ(big->lastLevel + 1, 11);
    EXPECT_NE(vrQuadtreePointKey(big, 65535, 65535), kVrOutsideKey);  // the edge belongs to it
    EXPECT_EQ(vrQuadtreePointKey(small, 41, 5), kVrOutsideKey);
    vrFreeQuadtree(small);
    vrFreeQuadtree(big);
}

TEST(Quadtree, BucketsKeepTheirEntriesAcrossHoles) {
    VrQuadtree* t = vrCreateQuadtree(0, 0, 1000, 1000, 32);
    VrRecord r[5] = {};
    const std::uint32_t key = vrQuadtreePointKey(t, 100, 100);
    for (int k = 0; k < 4; ++k) vrQuadtreeInsert(&r[k], key, t);
    vrQuadtreeRemove(&r[0], key, t);
    vrQuadtreeRemove(&r[2], key, t);
    vrQuadtreeInsert(&r[4], key, t);
    std::set<VrRecord*> found;
    VrQuadSearch* s = vrQuadtreeSearch(t, 90, 90, 110, 110);
    for (VrRecord* x = vrQuadtreeSearchNext(s); x; x = vrQuadtreeSearchNext(s)) found.insert(x);
    vrQuadtreeSearchFree(s);
    EXPECT_EQ(found, (std::set<VrRecord*>{&r[1], &r[3], &r[4]}));
    vrFreeQuadtree(t);
}

class Locational : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        V_Set_object_list(nullptr);
        object = V_Create_object();
        V_Set_current_object(object);
    }
    void TearDown() override {
        Close_locational_read();
        Set_locational_quadtree(nullptr);
        PoolTest::TearDown();
    }
    VrRecord* object = nullptr;
};

TEST_F(Locational, RegionReadEqualsBruteForce) {
    constexpr std::int32_t kSide = 2000;
    std::mt19937 random(5);
    std::vector<VrRecord*> lines;
    for (int k = 0; k < 400; ++k) {
        VrRecord* l = V_Create_record(kVrLine);
        l->x1 = random() % kSide, l->y1 = random() % kSide;
        l->x2 = std::min<std::int32_t>(kSide - 1, l->x1 + random() % 40);
        l->y2 = std::min<std::int32_t>(kSide - 1, l->y1 + random() % 40);
        V_Insert_record(l);
        lines.push_back(l);
        if (k % 7 == 0) V_Insert_record(V_Create_record(kVrArc));  // filtered out by kind
    }
    VrQuadtree* tree = vrCreateCadSegmentQuadtree(0, 0, kSide - 1, kSide - 1);
    Set_locational_quadtree(tree);
    Set_locational_kind_mask(kind_mask::kLines);
    // Remove a few from the index, as combining does.
    std::set<VrRecord*> removed;
    for (int k = 0; k < 400; k += 9) {
        VrRecord* l = lines[k];
        vrQuadtreeRemove(l, vrQuadtreePointKey(tree, l->x1, l->y1), tree);
        if (vrQuadtreePointKey(tree, l->x2, l->y2) != vrQuadtreePointKey(tree, l->x1, l->y1))
            vrQuadtreeRemove(l, vrQuadtreePointKey(tree, l->x2, l->y2), tree);
        removed.insert(l);
    }
    for (int trial = 0; trial < 300; ++trial) {
        // Windows anywhere, also reaching over the picture's border.
        const std::int32_t cx = std::int32_t(random() % (kSide + 200)) - 100;
        const std::int32_t cy = std::int32_t(random() % (kSide + 200)) - 100;
        const std::int32_t h = random() % 150 + 1;
        VrPoint window[5];
        std::int32_t n = 0;
        Make_square_window(cx, cy, window, &n, h);
        std::set<VrRecord*> want;
        auto in = [&](std::int32_t x, std::int32_t y) {
            return std::abs(x - cx) <= h && std::abs(y - cy) <= h;
        };
        for (VrRecord* l : lines)
            if (!removed.count(l) && (in(l->x1, l->y1) || in(l->x2, l->y2))) want.insert(l);
        std::set<VrRecord*> got;
        Open_locational_read(nullptr, window, n, 1, 1, nullptr);
        for (VrRecord* r = Next_locational_read(); r; r = Next_locational_read())
            EXPECT_TRUE(got.insert(r).second) << "returned twice";
        Close_locational_read();
        EXPECT_EQ(got, want) << "window " << cx << "," << cy << " half " << h;
    }
    // A polygon of the other orientation finds nothing.
    VrPoint reversed[5] = {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}, {-1, -1}};
    Open_locational_read(nullptr, reversed, 4, 1, 1, nullptr);
    EXPECT_EQ(Next_locational_read(), nullptr);
    Close_locational_read();
    vrFreeQuadtree(tree);
}

TEST_F(Locational, PassNumbersWrapWithoutLosingRecords) {
    VrRecord* l = V_Create_record(kVrLine);
    l->x1 = 10, l->y1 = 10, l->x2 = 12, l->y2 = 10;
    V_Insert_record(l);
    VrQuadtree* tree = vrCreateCadSegmentQuadtree(0, 0, 100, 100);
    Set_locational_quadtree(tree);
    Set_locational_kind_mask(kind_mask::kLines);
    VrPoint window[5];
    std::int32_t n = 0;
    Make_square_window(10, 10, window, &n, 5);
    std::int32_t found = 0;
    for (std::int32_t k = 0; k < 70000; ++k) {
        Open_locational_read(nullptr, window, n, 1, 1, nullptr);
        found += Next_locational_read() == l;
        Close_locational_read();
    }
    EXPECT_EQ(found, 70000);
    vrFreeQuadtree(tree);
}

TEST_F(Locational, JunctionReadReturnsAttachedRecordsInOrder) {
    VrRecord* blob = V_Create_record(kVrBlob);
    V_Insert_record(blob);
    VrRecord* a = V_Create_record(kVrLine);
    VrRecord* stray = V_Create_record(kVrLine);  // listed but attached elsewhere
    VrRecord* b = V_Create_record(kVrLine);
    a->startJunction = blob;
    b->endJunction = blob;
    for (VrRecord* r : {a, stray, b}) V_Add_topo_ref(blob, r);
    Set_locational_kind_mask(kind_mask::kLines);
    Open_locational_read(blob, nullptr, 0, 1, 1, nullptr);
    EXPECT_EQ(Next_locational_read(), a);
    EXPECT_EQ(Next_locational_read(), b);
    EXPECT_EQ(Next_locational_read(), nullptr);
    Close_locational_read();
}

TEST_F(Locational, LineEndWindowOfFiftyIsARectangleAhead) {
    VrRecord* l = V_Create_record(kVrLine);
    l->x1 = 100, l->y1 = 100, l->x2 = 200, l->y2 = 100, l->dirX = 32767, l->dirY = 0;
    VrPoint w[5];
    std::int32_t n = 0;
    EXPECT_EQ(Make_line_end_window(l, 0, w, &n, 50), 4);
    EXPECT_EQ(w[0].x, 190);
    EXPECT_EQ(w[2].x, 240);
    EXPECT_EQ(std::abs(w[0].y - w[1].y), 20);
    EXPECT_EQ(std::abs(w[2].y - w[3].y), 20);
    EXPECT_TRUE(vrPointInPolygon({220, 100}, w, 4));
    EXPECT_FALSE(vrPointInPolygon({250, 100}, w, 4));
    V_Free_record(l);
}

TEST_F(Locational, ArcEndWindowFollowsTheCircleBeyondTheEnd) {
    // The arc starts at angle 0 of the circle of radius 100 about (500, 500); a window of
    // length 60 at its start spans the angles -0.1 .. 0.4 (10 pixels inside, 40 beyond).
    VrRecord* arc = V_Create_record(kVrArc);
    arc->carrierX = 500, arc->carrierY = 500, arc->radius = 100;
    arc->x1 = 600, arc->y1 = 500, arc->x2 = 500, arc->y2 = 400;
    VrPoint w[26];
    std::int32_t n = 0;
    Make_arc_end_window(arc, 1, w, &n, 60);
    ASSERT_EQ(n, 4);  // one step: trunc(0.5 x 12 / pi) = 1
    auto at = [](double angle, double radius) {
        return VrPoint{static_cast<std::int32_t>(std::lround(500 + radius * std::cos(angle))),
                       static_cast<std::int32_t>(std::lround(500 + radius * std::sin(angle)))};
    };
    EXPECT_TRUE(vrPointInPolygon(at(0.2, 100), w, n));
    EXPECT_TRUE(vrPointInPolygon(at(0.3, 110), w, n)) << "the window widens beyond the end";
    EXPECT_FALSE(vrPointInPolygon(at(-0.3, 100), w, n)) << "deep inside the arc";
    EXPECT_FALSE(vrPointInPolygon(at(0.2, 140), w, n));
    // A window shorter than its reach into the arc still has one step.
    Make_arc_end_window(arc, 1, w, &n, 6);
    EXPECT_EQ(n, 4);
    V_Free_record(arc);
}

}  // namespace
}  // namespace zun::cr2vlib::test
