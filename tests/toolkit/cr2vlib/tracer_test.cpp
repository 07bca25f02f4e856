// The tracer on small skeletons whose graphs are known.
#include <gtest/gtest.h>

#include "toolkit/cr2vlib/vr_skeleton.h"
#include "toolkit/cr2vlib/vr_test_support.h"
#include "toolkit/cr2vlib/vr_tracer.h"

namespace zun::cr2vlib::test {
namespace {

using Tracer = PoolTest;

// Traces a picture drawn one pixel wide, taking its pixels as the skeleton (value 10 each).
VrTraceResult* TraceDrawn(const kx::TPicture* picture) {
    VrObjectList* list = vrGrabObjectsFromPicture(picture);
    EXPECT_NE(list, nullptr);
    VrFrame* frame = VrDistTransform(VrFrameCreator(list->objects));
    vrFreeVrObjectList(list);
    for (VrFrameRow* row = frame->firstRow; row; row = row->next)
        for (std::int32_t s = 0; s < row->slotCount; ++s)
            for (std::int32_t i = 0; i < row->slots[s].length; ++i) row->slots[s].values[i] = 10;
    return VrTracer(frame);
}

std::int32_t Count(const VrChain* c) {
    std::int32_t n = 0;
    for (; c; c = c->next) ++n;
    return n;
}
std::int32_t Count(const VrTraceNode* n) {
    std::int32_t k = 0;
    for (; n; n = n->next) ++k;
    return k;
}

// Walks a chain from its start node and returns the pixels it visits.
Pixels Walk(const VrChain* c) {
    Pixels pixels;
    std::int32_t x = c->startNode->x, y = c->startNode->y;
    pixels.insert({x, y});
    for (std::int32_t k = 1; k <= c->stepCount; ++k) {
        x += kVrStepDx[c->steps[k].direction & 7];
        y += kVrStepDy[c->steps[k].direction & 7];
        pixels.insert({x, y});
    }
    EXPECT_EQ(x, c->endNode->x);
    EXPECT_EQ(y, c->endNode->y);
    return pixels;
}

TEST_F(Tracer, StraightLinesBecomeOneChain) {
    PicturePtr h = Picture({"##########"}, 2);
    VrTraceResult* r = TraceDrawn(h.get());
    ASSERT_EQ(Count(r->firstChain), 1);
    EXPECT_EQ(Count(r->firstNode), 2);
    EXPECT_EQ(r->firstChain->stepCount, 9);
    for (std::int32_t k = 1; k <= 9; ++k) EXPECT_EQ(r->firstChain->steps[k].direction, 0);
    vrFreeTraceResult(r);

    PicturePtr v = Picture({"#", "#", "#", "#", "#"}, 2);
    r = TraceDrawn(v.get());
    ASSERT_EQ(Count(r->firstChain), 1);
    EXPECT_EQ(r->firstChain->startNode->y, 2);
    for (std::int32_t k = 1; k <= 4; ++k) EXPECT_EQ(r->firstChain->steps[k].direction, 2);
    vrFreeTraceResult(r);
}

TEST_F(Tracer, VShapeJoinsThroughItsBottom) {
    PicturePtr p = Picture({"#...#", ".#.#.", "..#.."}, 2);
    VrTraceResult* r = TraceDrawn(p.get());
    ASSERT_EQ(Count(r->firstChain), 1);
    EXPECT_EQ(Count(r->firstNode), 2);
    const VrChain* c = r->firstChain;
    EXPECT_EQ(c->stepCount, 4);
    EXPECT_EQ(Walk(c).size(), 5u);
    // The right arm runs reversed: up-right steps.
    EXPECT_EQ(c->steps[3].direction, 7);
    EXPECT_EQ(c->steps[4].direction, 7);
    vrFreeTraceResult(r);
}

TEST_F(Tracer, RingIsOneClosedChain) {
    PicturePtr p = Picture({"..###..", ".#...#.", "#.....#", "#.....#", ".#...#.", "..###.."}, 2);
    VrTraceResult* r = TraceDrawn(p.get());
    ASSERT_EQ(Count(r->firstChain), 1);
    ASSERT_EQ(Count(r->firstNode), 1);
    const VrChain* c = r->firstChain;
    EXPECT_EQ(c->startNode, c->endNode);
    EXPECT_EQ(c->startNode->linkCount, 2);
    EXPECT_EQ(Walk(c).size(), 14u);
    vrFreeTraceResult(r);
}

TEST_F(Tracer, ShortStemOfATIsPruned) {
    PicturePtr p = Picture({"#########", "....#...."}, 2);
    VrTraceResult* r = TraceDrawn(p.get());
    ASSERT_EQ(Count(r->firstChain), 1);
    EXPECT_EQ(Walk(r->firstChain).size(), 9u);
    vrFreeTraceResult(r);
}

TEST_F(Tracer, DotIsOneNode) {
    PicturePtr p = Picture({"#"}, 2);
    VrTraceResult* r = TraceDrawn(p.get());
    EXPECT_EQ(Count(r->firstChain), 0);
    EXPECT_EQ(Count(r->firstNode), 1);
    vrFreeTraceResult(r);
}

bool Links(const VrTraceNode* n, const VrChain* c) {
    for (std::uint16_t k = 0; k < n->linkCount; ++k)
        if (n->links[k].chain == c) return true;
    return false;
}

TEST_F(Tracer, ChainsOfRandomStrokesRunOnTheSkeletonBetweenTheirNodes) {
    PicturePtr p = MakePicture(200, 200);
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 180 + 10; };
    for (int s = 0; s < 6; ++s) {
        const std::int32_t x0 = next(), y0 = next(), x1 = next(), y1 = next();
        for (int k = 0; k <= 200; ++k) {
            const std::int32_t x = x0 + (x1 - x0) * k / 200, y = y0 + (y1 - y0) * k / 200;
            for (int dy = -2; dy <= 2; ++dy)
                kx::PutRowSpanTPicture(p.get(), y + dy, x - 2, x + 2, 1);
        }
    }
    VrObjectList* list = vrGrabObjectsFromPicture(p.get());
    ASSERT_NE(list, nullptr);
    for (VrObject* o = list->objects; o; o = o->next) {
        VrFrame* frame = VrThinning(vrConnect(VrCenterLocate(VrDistTransform(VrFrameCreator(o)))));
        const ValueMap skeleton = FrameValues(frame);
        VrTraceResult* r = VrTracer(frame);
        Pixels traced;
        for (const VrChain* c = r->firstChain; c; c = c->next) {
            EXPECT_TRUE(Links(c->startNode, c));
            EXPECT_TRUE(Links(c->endNode, c));
            const Pixels w = Walk(c);
            traced.insert(w.begin(), w.end());
        }
        for (const VrTraceNode* n = r->firstNode; n; n = n->next) traced.insert({n->x, n->y});
        for (const auto& p2 : traced) EXPECT_TRUE(skeleton.count(p2));
        vrFreeTraceResult(r);
    }
    vrFreeVrObjectList(list);
}

}  // namespace
}  // namespace zun::cr2vlib::test
