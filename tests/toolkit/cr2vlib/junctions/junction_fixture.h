// Shared helpers of the junction-stage tests: hand-built records in one object, and drawn
// pictures taken through the vectoriser to an extended database whose junctions are processed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/cr2vlib/junctions/junctions.h"
#include "toolkit/cr2vlib/vr_checker.h"
#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_runs.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {

inline constexpr std::int32_t kPx = 1024;  // one pixel in the extended form

class JunctionTest : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        V_Set_object_list(nullptr);
        object = V_Create_object();
        V_Set_current_object(object);
        vrSetGeomTolerance(1);
    }
    void TearDown() override {
        if (result) vrFreeRecogResult(result);
        result = nullptr;
        DBG_set_debug_switch(0);
        PoolTest::TearDown();
    }

    VrRecord* Make(std::uint16_t kind) {
        VrRecord* r = V_Create_record(kind);
        V_Insert_record(r);
        return r;
    }
    VrRecord* Blob(std::int32_t x, std::int32_t y) {
        VrRecord* b = Make(kVrBlob);
        b->centreX = x, b->centreY = y;
        b->width = 10;
        return b;
    }
    // A plain line from (x1, y1) to (x2, y2) with one regression point a pixel.
    VrRecord* Line(VrRecord* a, VrRecord* b, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2, std::uint16_t width = 10) {
        VrRecord* l = Make(kVrLine);
        l->startJunction = a, l->endJunction = b;
        l->x1 = x1, l->y1 = y1, l->x2 = x2, l->y2 = y2;
        l->width = width;
        l->regres = V_Create_regres();
        const std::int32_t steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        for (std::int32_t i = 0; i <= steps; ++i) {
            const double t = steps ? double(i) / steps : 0;
            vrRegresAddPoint(l->regres, static_cast<std::uint16_t>(std::lround(x1 + t * (x2 - x1))),
                             static_cast<std::uint16_t>(std::lround(y1 + t * (y2 - y1))));
        }
        l->length = static_cast<std::uint16_t>(steps + 1);
        VrLineFit fit{};
        vrRegresDirection(l->regres, 0, &fit);
        l->carrierX = fit.x, l->carrierY = fit.y, l->dirX = fit.dx, l->dirY = fit.dy;
        if (a) V_Add_topo_ref(a, l);
        if (b) V_Add_topo_ref(b, l);
        return l;
    }
    // A full circle (kind 6) about (cx, cy) whose ends lie at angle 0, attached to the blob.
    VrRecord* Circle(VrRecord* at, std::int32_t cx, std::int32_t cy, std::int32_t r) {
        VrRecord* c = Make(kVrCircle);
        c->startJunction = c->endJunction = at;
        c->x1 = c->x2 = cx + r, c->y1 = c->y2 = cy;
        c->carrierX = cx, c->carrierY = cy, c->radius = r;
        c->width = 10;
        c->regres = V_Create_regres();
        const std::int32_t steps = static_cast<std::int32_t>(2 * M_PI * r);
        for (std::int32_t i = 0; i < steps; ++i) {
            const double t = 2 * M_PI * i / steps;
            vrRegresAddPoint(c->regres,
                             static_cast<std::uint16_t>(std::lround(cx + r * std::cos(t))),
                             static_cast<std::uint16_t>(std::lround(cy + r * std::sin(t))));
        }
        c->length = static_cast<std::uint16_t>(steps);
        if (at) V_Add_topo_ref(at, c), V_Add_topo_ref(at, c);
        return c;
    }

    // Converts the hand-built object and processes its junctions.
    void Process() {
        jpSelectBestLinks();
        vrConvertToExtendedInteger();
        jpProcessJunctions();
    }

    // Vectorises the picture (in CAD or map mode) and processes the junctions of the kept
    // database, selected.
    VrDatabaseHandle* ProcessPicture(const kx::TPicture* p, bool map = false) {
        VrRecogParam* param = vrCreateVrRecogParam(map ? kVrMapType : kVrCadType);
        param->textMax = 0;
        param->textMin = 0;
        vrSetGeomTolerance(1);
        result = map ? vrMapR2v(p, param, nullptr) : vrCadR2v(p, param, nullptr);
        EXPECT_NE(result, nullptr);
        VrDatabaseHandle* db = result->kept;
        vrMergeShortLinks(db);
        V_Set_object_list(db->objects);
        V_Set_current_object(db->objects);
        Process();
        return db;
    }

    static std::int32_t Count(std::uint16_t kind) {
        std::int32_t n = 0;
        for (VrRecord* o = V_Get_object_list()->next; o; o = o->next)
            for (VrRecord* r = o->chains[kind]; r; r = r->next) ++n;
        return n;
    }
    static std::vector<VrRecord*> All(std::uint16_t kind) {
        std::vector<VrRecord*> out;
        for (VrRecord* o = V_Get_object_list()->next; o; o = o->next)
            for (VrRecord* r = o->chains[kind]; r; r = r->next) out.push_back(r);
        return out;
    }
    // Kept output: records that are not pieces of a composed record.
    static std::vector<VrRecord*> Unmarked(std::uint16_t kind) {
        std::vector<VrRecord*> out;
        for (VrRecord* r : All(kind))
            if (!VrIsMarked(r)) out.push_back(r);
        return out;
    }
    static bool AtCentre(std::int32_t x, std::int32_t y, const VrRecord* j) {
        return j && x == j->centreX && y == j->centreY;
    }
    // Every end of a line, arc or curve lies exactly on the centre of its junction.
    static void ExpectEndsOnJunctions() {
        for (std::uint16_t kind : {kVrLine, kVrArc, kVrCurve, kVrDesegLine, kVrDesegArc}) {
            for (const VrRecord* r : All(kind)) {
                EXPECT_TRUE(AtCentre(r->x1, r->y1, r->startJunction))
                    << "kind " << kind << " start " << r->x1 / double(kPx) << ","
                    << r->y1 / double(kPx);
                EXPECT_TRUE(AtCentre(r->x2, r->y2, r->endJunction))
                    << "kind " << kind << " end " << r->x2 / double(kPx) << ","
                    << r->y2 / double(kPx);
            }
        }
    }

    VrRecord* object = nullptr;
    VrRecogResult* result = nullptr;
};

// A stroke of the given half width between two points.
inline void Stroke(kx::TPicture* p, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                   std::int32_t y1, std::int32_t half) {
    const std::int32_t n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (std::int32_t k = 0; k <= n; ++k) {
        const std::int32_t x = x0 + (x1 - x0) * k / std::max(n, 1);
        const std::int32_t y = y0 + (y1 - y0) * k / std::max(n, 1);
        for (std::int32_t dy = -half; dy <= half; ++dy)
            kx::PutRowSpanTPicture(p, y + dy, x - half, x + half, 1);
    }
}

}  // namespace zun::cr2vlib::test
