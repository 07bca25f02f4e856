// The CAD desegmentation stages on drawn pictures, through the real vectoriser, with the
// database checker as the oracle.
#include "toolkit/cr2vlib/desegment/vr_cad_deseg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "toolkit/cr2vlib/desegment/deseg_fixture.h"
#include "toolkit/cr2vlib/vr_checker.h"
#include "toolkit/cr2vlib/vr_runs.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cr2vlib::test {
namespace {

class CadDeseg : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        param = vrCreateVrRecogParam(kVrCadType);
        param->textMax = 0;
        param->textMin = 0;
        DBG_set_debug_switch(1);
    }
    void TearDown() override {
        DBG_set_debug_switch(0);
        if (result) vrFreeRecogResult(result);
        vrFreeVrRecogParam(param);
        PoolTest::TearDown();
    }
    // The vectoriser and the short-link merge, as the CAD run does before desegmenting.
    VrDatabaseHandle* Vectorise(const kx::TPicture* p) {
        result = vrCadR2v(p, param, nullptr);
        EXPECT_NE(result, nullptr);
        vrMergeShortLinks(result->kept);
        return result->kept;
    }
    void ExpectConsistent(VrDatabaseHandle* db) {
        EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, db), 1);
        for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
    }
    // Records of the kinds, marked ones included.
    static std::vector<VrRecord*> Records(VrDatabaseHandle* db, VrKindMask mask) {
        std::vector<VrRecord*> out;
        VrSelection selection(db);
        V_Open_scan(mask, 0);
        while (VrRecord* r = V_Next_record()) out.push_back(r);
        V_Close_scan();
        return out;
    }
    static std::int32_t MembersOf(VrDatabaseHandle* db, const VrRecord* owner) {
        std::int32_t n = 0;
        for (const VrRecord* r : Records(db, 0x000e)) n += V_Has_owner(r, owner);
        return n;
    }
    // A fresh database for the next case of a table.
    void Reset() {
        if (result) vrFreeRecogResult(result);
        result = nullptr;
    }
    VrRecogParam* param = nullptr;
    VrRecogResult* result = nullptr;
};

void Bar(kx::TPicture* p, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    for (std::int32_t y = y0; y <= y1; ++y) kx::PutRowSpanTPicture(p, y, x0, x1, 1);
}

void Ring(kx::TPicture* p, std::int32_t cx, std::int32_t cy, double r0, double r1) {
    for (std::int32_t y = cy - r1 - 1; y <= cy + r1 + 1; ++y)
        for (std::int32_t x = cx - r1 - 1; x <= cx + r1 + 1; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d >= r0 && d <= r1) kx::PutRowSpanTPicture(p, y, x, x, 1);
        }
}

// A long bar crossed by two others: three pieces along it, two along each of the others.
PicturePtr CrossedBar() {
    PicturePtr p = MakePicture(300, 500);
    Bar(p.get(), 50, 148, 450, 152);
    Bar(p.get(), 178, 50, 182, 250);
    Bar(p.get(), 318, 50, 322, 250);
    return p;
}

TEST_F(CadDeseg, ThreePiecesComposeTwoNeverDo) {
    PicturePtr p = CrossedBar();
    VrDatabaseHandle* db = Vectorise(p.get());
    VrCadTopoDeseg(db, param);
    ExpectConsistent(db);
    const auto composed = Records(db, VrKindMask(1u << kVrDesegLine));
    ASSERT_EQ(composed.size(), 1u);
    const VrRecord* line = composed[0];
    EXPECT_EQ(MembersOf(db, line), 3);
    EXPECT_NEAR(std::min(line->x1, line->x2), 50, 3);
    EXPECT_NEAR(std::max(line->x1, line->x2), 450, 3);
    EXPECT_NEAR(line->y1, 150, 1);
    EXPECT_EQ(line->width, 30);
    EXPECT_TRUE(db->stages.topoDesegVec && db->stages.topoDesegArc);
    for (const VrRecord* r : Records(db, kind_mask::kLines)) {
        const bool vertical = std::abs(r->x2 - r->x1) < std::abs(r->y2 - r->y1);
        EXPECT_EQ(r->owners[0] != nullptr, !vertical) << r->x1 << "," << r->y1;
        EXPECT_EQ(VrIsMarked(r), !vertical);
    }
}

TEST_F(CadDeseg, ArcsAloneUndoTheComposedLines) {
    PicturePtr p = CrossedBar();
    VrDatabaseHandle* db = Vectorise(p.get());
    param->desegVec = 0;
    VrCadTopoDeseg(db, param);
    ExpectConsistent(db);
    EXPECT_TRUE(Records(db, VrKindMask(1u << kVrDesegLine)).empty());
    for (const VrRecord* r : Records(db, kind_mask::kLines)) {
        EXPECT_EQ(r->owners[0], nullptr);
        EXPECT_FALSE(VrIsMarked(r));
    }
    EXPECT_NE(ErrorLog().find("Attempting to deseg arcs without desegmenting vectors"),
              std::string::npos);
}

TEST_F(CadDeseg, RingCrossedByTwoLinesIsOneCircle) {
    PicturePtr p = MakePicture(500, 500);
    Ring(p.get(), 250, 250, 148, 152);
    Bar(p.get(), 30, 248, 470, 252);
    Bar(p.get(), 248, 30, 252, 470);
    VrDatabaseHandle* db = Vectorise(p.get());
    VrCadTopoDeseg(db, param);
    ExpectConsistent(db);
    const auto circles = Records(db, VrKindMask(1u << kVrDesegCircle));
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0]->carrierX, 250, 2);
    EXPECT_NEAR(circles[0]->carrierY, 250, 2);
    EXPECT_NEAR(circles[0]->radius, 150, 2);
    EXPECT_GE(MembersOf(db, circles[0]), 4);
}

// Ten dashes of 40 pixels with gaps of 12.
PicturePtr Dashes() {
    PicturePtr p = MakePicture(200, 700);
    for (std::int32_t i = 0; i < 10; ++i) Bar(p.get(), 50 + 52 * i, 98, 89 + 52 * i, 102);
    return p;
}

TEST_F(CadDeseg, SpatialStageJoinsAcrossGapsOnlyWithAWindow) {
    struct Case {
        std::uint16_t width;
        std::size_t composed;
    };
    for (const Case c : {Case{0, 0}, Case{26, 1}}) {
        Reset();
        param->desegWidth = c.width;
        PicturePtr p = Dashes();
        VrDatabaseHandle* db = Vectorise(p.get());
        VrRecord* first = db->objects;
        VrCadTopoDeseg(db, param);
        VrCadSpatialDeseg(db, param);
        ExpectConsistent(db);
        const auto composed = Records(db, VrKindMask(1u << kVrDesegLine));
        ASSERT_EQ(composed.size(), c.composed) << c.width;
        if (c.composed) {
            EXPECT_EQ(MembersOf(db, composed[0]), 10);
            EXPECT_EQ(composed[0]->holder, db->objects);  // in the stage's own new object
            EXPECT_NEAR(std::min(composed[0]->x1, composed[0]->x2), 50, 2);
            EXPECT_NEAR(std::max(composed[0]->x1, composed[0]->x2), 557, 2);
        } else {
            EXPECT_EQ(db->objects, first);  // the empty new object went again
        }
    }
}

TEST_F(CadDeseg, SecondRunWarnsAndRunsAgain) {
    PicturePtr p = CrossedBar();
    VrDatabaseHandle* db = Vectorise(p.get());
    VrCadTopoDeseg(db, param);
    VrCadTopoDeseg(db, param);
    EXPECT_EQ(Records(db, VrKindMask(1u << kVrDesegLine)).size(), 1u);
    VrCadSpatialDeseg(db, param);
    VrCadSpatialDeseg(db, param);
    ExpectConsistent(db);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("VrCadTopoDeseg: DesegVec set when DesegVec already done"),
              std::string::npos);
    EXPECT_NE(log.find("VrCadTopoDeseg: DesegArc set when DesegArc already done"),
              std::string::npos);
    EXPECT_NE(log.find("VrCadSpatialDeseg: DesegVec set and DesegVec already done"),
              std::string::npos);
}

TEST_F(CadDeseg, MapParametersAreFatal) {
    PicturePtr p = CrossedBar();
    VrDatabaseHandle* db = Vectorise(p.get());
    param->type = kVrMapType;
    for (auto stage : {VrCadTopoDeseg, VrCadSpatialDeseg}) {
        try {
            stage(db, param);
            ADD_FAILURE() << "no fatal error";
        } catch (const kx::ToolkitFatalError& e) {
            EXPECT_EQ(e.Code(), kx::log_code::kInternal);
            EXPECT_NE(std::string(e.what()).find("not of CAD type"), std::string::npos);
        }
    }
}

// Strokes, rings and dashes of random widths between random points.
PicturePtr RandomDrawing(std::uint32_t seed) {
    std::mt19937 random(seed);
    PicturePtr p = MakePicture(400, 400);
    for (int s = 0; s < 10; ++s) {
        const std::int32_t x0 = random() % 360 + 20, y0 = random() % 360 + 20;
        const std::int32_t x1 = random() % 360 + 20, y1 = random() % 360 + 20;
        const std::int32_t half = random() % 4;
        const bool dashed = random() % 3 == 0;
        const std::int32_t n = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (std::int32_t k = 0; k <= n; ++k) {
            if (dashed && (k / 15) % 2) continue;
            const std::int32_t x = x0 + (x1 - x0) * k / n, y = y0 + (y1 - y0) * k / n;
            Bar(p.get(), x - half, y - half, x + half, y + half);
        }
    }
    for (int s = 0; s < 2; ++s) {
        const double r = 20 + random() % 100;
        Ring(p.get(), 200 + random() % 50, 200 + random() % 50, r - 1 - random() % 3, r + 1);
    }
    return p;
}

TEST_F(CadDeseg, RandomDrawingsStayConsistent) {
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        Reset();
        param->desegWidth = static_cast<std::uint16_t>(seed % 2 ? 20 : 0);
        PicturePtr p = RandomDrawing(seed);
        VrDatabaseHandle* db = Vectorise(p.get());
        VrCadTopoDeseg(db, param);
        ExpectConsistent(db);
        VrCadSpatialDeseg(db, param);
        ExpectConsistent(db);
    }
}

}  // namespace
}  // namespace zun::cr2vlib::test
