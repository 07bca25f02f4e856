// The consistency checker as the oracle of the CAD run, and on a database broken on purpose.
#include <gtest/gtest.h>

#include <random>

#include "toolkit/cr2vlib/vr_checker.h"
#include "toolkit/cr2vlib/vr_runs.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {
namespace {

class Checker : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        param = vrCreateVrRecogParam(kVrCadType);
        param->textMax = 0;
        DBG_set_debug_switch(1);
    }
    void TearDown() override {
        DBG_set_debug_switch(0);
        PoolTest::TearDown();
    }
    VrRecogParam* param = nullptr;
};

// Strokes of random width between random points, some crossing.
PicturePtr RandomDrawing(std::uint32_t seed) {
    std::mt19937 random(seed);
    PicturePtr p = MakePicture(300, 300);
    for (int s = 0; s < 8; ++s) {
        const std::int32_t x0 = random() % 260 + 20, y0 = random() % 260 + 20;
        const std::int32_t x1 = random() % 260 + 20, y1 = random() % 260 + 20;
        const std::int32_t half = random() % 4;
        const std::int32_t n = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (std::int32_t k = 0; k <= n; ++k) {
            const std::int32_t x = x0 + (x1 - x0) * k / n, y = y0 + (y1 - y0) * k / n;
            for (std::int32_t dy = -half; dy <= half; ++dy)
                kx::PutRowSpanTPicture(p.get(), y + dy, x - half, x + half, 1);
        }
    }
    return p;
}

TEST_F(Checker, RandomDrawingsStayConsistent) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        PicturePtr p = RandomDrawing(seed);
        VrRecogResult* r = vrCadR2v(p.get(), param, nullptr);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 1) << "seed " << seed;
        for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
        vrMergeShortLinks(r->kept);
        EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 1) << "merged, seed " << seed;
        for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
        vrFreeRecogResult(r);
    }
}

TEST_F(Checker, MapRunsOfRandomDrawingsStayConsistent) {
    VrRecogParam* map = vrCreateVrRecogParam(kVrMapType);
    map->textMax = 0;
    for (std::uint32_t seed = 21; seed <= 30; ++seed) {
        PicturePtr p = RandomDrawing(seed);
        VrRecogResult* r = vrMapR2v(p.get(), map, nullptr);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 1) << "seed " << seed;
        for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
        vrFreeRecogResult(r);
    }
}

TEST_F(Checker, BrokenLinksAreFound) {
    PicturePtr p = MakePicture(100, 300);
    kx::PutRowSpanTPicture(p.get(), 50, 10, 200, 1);
    VrRecogResult* r = vrCadR2v(p.get(), param, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 1);
    VrRecord* line = r->kept->objects->chains[kVrLine];
    ASSERT_NE(line, nullptr);
    VrRecord* junction = line->endJunction;
    line->endJunction = line->startJunction;  // no longer points back to its end blob
    EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 0);
    EXPECT_FALSE(DBG_last_messages().empty());
    DBG_set_debug_switch(0);
    EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 1);  // off: nothing read
    line->endJunction = junction;
    vrFreeRecogResult(r);
}

TEST_F(Checker, BrokenChainStopsTheCheckAtOnce) {
    PicturePtr p = MakePicture(100, 300);
    kx::PutRowSpanTPicture(p.get(), 50, 10, 200, 1);
    VrRecogResult* r = vrCadR2v(p.get(), param, nullptr);
    ASSERT_NE(r, nullptr);
    VrRecord* second = r->kept->objects->chains[kVrBlob]->next;
    ASSERT_NE(second, nullptr);
    VrRecord* prev = second->prev;
    second->prev = nullptr;
    EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, r->kept), 0);
    EXPECT_EQ(DBG_last_messages().size(), 1u);
    second->prev = prev;
    vrFreeRecogResult(r);
}

}  // namespace
}  // namespace zun::cr2vlib::test
