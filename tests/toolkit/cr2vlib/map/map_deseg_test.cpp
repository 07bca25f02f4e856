// The map desegmentation stages on drawn contour lines, through the real map recognition run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

#include "toolkit/cr2vlib/map/vr_map_deseg.h"
#include "toolkit/cr2vlib/vr_checker.h"
#include "toolkit/cr2vlib/vr_runs.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {
namespace {

class MapDeseg : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        // A log of this test's own: tests running side by side share the temporary folder.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        kx::SetErrLogPath(::testing::TempDir() + info->test_suite_name() + "." + info->name() +
                          "." + std::to_string(getpid()) + ".err");
        std::remove(kx::ErrLogPath().c_str());
        param = vrCreateVrRecogParam(kVrMapType);
        param->textMax = 0;  // as the map run sets it
        param->noiseMax = 4;
        DBG_set_debug_switch(1);
    }
    void TearDown() override {
        DBG_set_debug_switch(0);
        std::remove(kx::ErrLogPath().c_str());
        if (result) vrFreeRecogResult(result);
        vrFreeVrRecogParam(param);
        PoolTest::TearDown();
    }
    VrDatabaseHandle* Vectorise(const kx::TPicture* p) {
        result = vrMapR2v(p, param, nullptr);
        return result ? result->kept : nullptr;
    }
    void Desegment(VrDatabaseHandle* db) {
        vrMergeShortLinks(db);
        VrMapTopoDeseg(db, param);
        VrMapPolylineDeseg(db, param);
        VrMapSpatialDeseg(db, param);
    }
    static std::vector<VrRecord*> Records(VrDatabaseHandle* db, VrKindMask mask) {
        std::vector<VrRecord*> out;
        vrOpenScan(db, mask);
        for (VrRecord* r = vrNextRecord(); r; r = vrNextRecord()) out.push_back(r);
        vrCloseScan();
        return out;
    }
    static std::string Log() {
        std::ifstream in(kx::ErrLogPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    VrRecogParam* param = nullptr;
    VrRecogResult* result = nullptr;
};

// A stroke of the given width along a parametric curve.
template <typename Curve>
void Stroke(kx::TPicture* p, Curve curve, double t0, double t1, double width) {
    const double r = width / 2;
    for (double t = t0; t <= t1; t += 0.25) {
        const auto [cx, cy] = curve(t);
        for (std::int32_t y = std::floor(cy - r); y <= std::ceil(cy + r); ++y)
            for (std::int32_t x = std::floor(cx - r); x <= std::ceil(cx + r); ++x)
                if (std::hypot(x - cx, y - cy) <= r) kx::PutRowSpanTPicture(p, y, x, x, 1);
    }
}

// The records of one kind that are not composed into anything.
std::vector<VrRecord*> Unmarked(VrDatabaseHandle* db, std::uint16_t kind) {
    std::vector<VrRecord*> out;
    for (VrRecord* o = db->objects; o; o = o->next)
        for (VrRecord* r = o->chains[kind]; r; r = r->next)
            if (!VrIsMarked(r)) out.push_back(r);
    return out;
}

std::int32_t ObjectCount(const VrDatabaseHandle* db) {
    std::int32_t n = 0;
    for (const VrRecord* o = db->objects; o; o = o->next) ++n;
    return n;
}

// A horizontal wave and a vertical wave crossing once near (300, 150), 5-pixel strokes.
PicturePtr CrossingWaves() {
    PicturePtr p = MakePicture(300, 600);
    Stroke(
        p.get(),
        [](double x) {
            return std::pair{x, 150 + 30 * std::sin(x * M_PI / 100)};
        },
        20, 580, 5);
    Stroke(
        p.get(),
        [](double y) {
            return std::pair{300 + 30 * std::sin(y * M_PI / 100), y};
        },
        20, 280, 5);
    return p;
}

TEST_F(MapDeseg, CrossingWavesBecomeTwoPolylinesThroughTheCrossing) {
    PicturePtr p = CrossingWaves();
    VrDatabaseHandle* db = Vectorise(p.get());
    ASSERT_NE(db, nullptr);
    Desegment(db);

    const auto polylines = Unmarked(db, kVrPolyline);
    ASSERT_EQ(polylines.size(), 2u);
    bool horizontal = false, vertical = false;
    for (const VrRecord* pl : polylines) {
        // Each runs from one end of its wave to the other, the two curves joined by the private
        // line of a crossover.
        EXPECT_EQ(pl->memberCount, 3);
        const std::int32_t dx = std::abs(pl->x1 - pl->x2), dy = std::abs(pl->y1 - pl->y2);
        horizontal |= dx > 540 && dy < 60;
        vertical |= dy > 240 && dx < 60;
    }
    EXPECT_TRUE(horizontal);
    EXPECT_TRUE(vertical);
    EXPECT_EQ(Unmarked(db, kVrCurve).size(), 0u);
    EXPECT_EQ(Unmarked(db, kVrCrossover).size(), 2u);
    EXPECT_EQ(DBG_vr_data_consistent(__FILE__, __LINE__, db), 1);
}

TEST_F(MapDeseg, PenWidthChangeSplitsTheRun) {
    // A wave drawn 5 pixels wide up to x = 340 and 9 pixels wide after, crossed by three lines.
    PicturePtr p = MakePicture(300, 700);
    auto wave = [](double x) { return std::pair{x, 150 + 30 * std::sin(x * M_PI / 160)}; };
    Stroke(p.get(), wave, 20, 340, 5);
    Stroke(p.get(), wave, 340, 680, 9);
    for (double cx : {180.0, 340.0, 500.0})
        Stroke(
            p.get(),
            [cx](double y) {
                return std::pair{cx, y};
            },
            20, 280, 5);
    VrDatabaseHandle* db = Vectorise(p.get());
    ASSERT_NE(db, nullptr);
    Desegment(db);

    std::vector<std::int32_t> waveWidths;
    for (const VrRecord* pl : Unmarked(db, kVrPolyline)) {
        if (std::abs(pl->x1 - pl->x2) < 100) continue;  // a crossing line
        waveWidths.push_back(pl->width / 5);
        const std::int32_t left = std::min(pl->x1, pl->x2), right = std::max(pl->x1, pl->x2);
        if (pl->width / 5 < 7) {
            EXPECT_LT(left, 25);
            EXPECT_LT(right, 345);
        } else {
            EXPECT_GT(left, 335);
            EXPECT_GT(right, 675);
        }
    }
    std::sort(waveWidths.begin(), waveWidths.end());
    EXPECT_EQ(waveWidths, (std::vector<std::int32_t>{5, 9}));
    EXPECT_EQ(DBG_vr_data_consistent(__FILE__, __LINE__, db), 1);
}

TEST_F(MapDeseg, RunningAgainWarnsAndKeepsTheDatabaseSound) {
    PicturePtr p = CrossingWaves();
    VrDatabaseHandle* db = Vectorise(p.get());
    ASSERT_NE(db, nullptr);
    Desegment(db);
    std::remove(kx::ErrLogPath().c_str());
    Desegment(db);
    const std::string log = Log();
    EXPECT_NE(log.find("VR - VrMapTopoDeseg: DesegVec set when DesegVec already done"),
              std::string::npos);
    EXPECT_NE(log.find("VR - VrMapTopoDesegPolyline: Attempting to deseg polylines when already "
                       "done"),
              std::string::npos);
    EXPECT_EQ(log.find("fatal"), std::string::npos);
    EXPECT_EQ(Unmarked(db, kVrPolyline).size(), 2u);
    EXPECT_EQ(DBG_vr_data_consistent(__FILE__, __LINE__, db), 1);
}

TEST_F(MapDeseg, SpatialStageWithoutPerfectChainsChangesNothing) {
    PicturePtr p = CrossingWaves();
    VrDatabaseHandle* db = Vectorise(p.get());
    ASSERT_NE(db, nullptr);
    const std::int32_t objects = ObjectCount(db);
    const std::size_t lines = Unmarked(db, kVrLine).size();
    VrMapSpatialDeseg(db, param);
    EXPECT_EQ(db->stages.mapSpatialDeseg, 1);
    EXPECT_EQ(ObjectCount(db), objects);  // the stage's own first object went again
    EXPECT_EQ(Unmarked(db, kVrLine).size(), lines);
    EXPECT_EQ(Unmarked(db, kVrDesegLine).size(), 0u);
}

TEST_F(MapDeseg, EveryStageRefusesParametersOfAnotherType) {
    using Stage = VrDatabaseHandle* (*)(VrDatabaseHandle*, const VrRecogParam*);
    const std::pair<Stage, const char*> stages[] = {
        {VrMapTopoDeseg, "VR - VrMapTopoDeseg: Recognition parameter structure not of MAP type"},
        {VrMapPolylineDeseg,
         "VR - VrMapTopoDeseg: Recognition parameter structure not of MAP type"},
        {VrMapTopoDesegPolyline, "VR - VrMapBasic: vrRecogParam structure not of MAP type"},
        {vrMapSpatialDesegPolyline,
         "VR - vrMapSpatialDesegPolyline: vrRecogParam structure not of MAP type"},
        {VrMapSpatialDeseg,
         "VR - VrMapSpatialDeseg: Recognition parameter structure not of MAP type"},
    };
    VrRecogParam* cad = vrCreateVrRecogParam(kVrCadType);
    VrDatabaseHandle* db = vrCreateVrDatabaseHandle();
    for (const auto& [stage, message] : stages) {
        SCOPED_TRACE(message);
        try {
            stage(db, cad);
            ADD_FAILURE() << "the stage ran";
        } catch (const kx::ToolkitFatalError&) {
            EXPECT_EQ(kx::ErrLogLastCode(), kx::log_code::kInternal);
            EXPECT_NE(Log().find(message), std::string::npos);
        }
    }
    EXPECT_EQ(db->stages.mapTopoDeseg + db->stages.mapPolylineDeseg +
                  db->stages.mapTopoPolylineDeseg + db->stages.mapSpatialPolylineDeseg +
                  db->stages.mapSpatialDeseg,
              0);
    vrFreeDatabase(db);
    vrFreeVrRecogParam(cad);
}

TEST_F(MapDeseg, RandomContourDrawingsStaySound) {
    // Waves and straight strokes of several pens, crossing each other at random.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto uniform = [&](double a, double b) {
            return std::uniform_real_distribution<double>(a, b)(random);
        };
        PicturePtr p = MakePicture(400, 400);
        const std::int32_t strokes = 2 + static_cast<std::int32_t>(random() % 16);
        for (std::int32_t k = 0; k < strokes; ++k) {
            const double x0 = uniform(20, 380), y0 = uniform(20, 380);
            const double angle = uniform(0, M_PI), amplitude = uniform(0, 40);
            const double period = uniform(60, 200), width = uniform(1, 12);
            const double c = std::cos(angle), s = std::sin(angle);
            auto curve = [&](double t) {
                const double off = amplitude * std::sin(t * 2 * M_PI / period);
                return std::pair{x0 + t * c - off * s, y0 + t * s + off * c};
            };
            const double t0 = -uniform(0, 300), t1 = uniform(0, 300);
            Stroke(
                p.get(),
                [&](double t) {
                    auto [x, y] = curve(t);
                    return std::pair{std::clamp(x, 8.0, 392.0), std::clamp(y, 8.0, 392.0)};
                },
                t0, t1, width);
        }
        if (result) vrFreeRecogResult(result);
        VrDatabaseHandle* db = Vectorise(p.get());
        ASSERT_NE(db, nullptr);
        Desegment(db);
        EXPECT_EQ(DBG_vr_data_consistent(__FILE__, __LINE__, db), 1);
        for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
    }
}

}  // namespace
}  // namespace zun::cr2vlib::test
