// Hand-built topologies for the desegmentation tests: one object with blobs, nodes, lines and
// arcs whose regression sums come from the pixels they cover, so that fits and point counts are
// those of real strokes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {

// What the error log holds so far.
inline std::string ErrorLog() {
    std::ifstream in(kx::ErrLogPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DesegTest : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        NewObject();
    }
    // A new object list with one empty object, for the next case of a table.
    void NewObject() {
        V_Set_object_list(nullptr);
        object = V_Create_object();
        V_Set_current_object(object);
    }

    VrRecord* Make(std::uint16_t kind) {
        VrRecord* r = V_Create_record(kind);
        V_Insert_record(r);
        return r;
    }
    VrRecord* Blob(std::int32_t x, std::int32_t y) {
        VrRecord* b = Make(kVrBlob);
        b->centreX = x, b->centreY = y;
        return b;
    }
    // A straight piece from (x1, y1) to (x2, y2) with one regression point a pixel.
    VrRecord* Line(VrRecord* a, VrRecord* b, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2, std::uint16_t width = 10) {
        VrRecord* l = Make(kVrLine);
        Attach(l, a, b, x1, y1, x2, y2, width);
        const std::int32_t steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        for (std::int32_t i = 0; i <= steps; ++i) {
            const double t = steps ? double(i) / steps : 0;
            Add(l, std::lround(x1 + t * (x2 - x1)), std::lround(y1 + t * (y2 - y1)));
        }
        Finish(l, steps + 1);
        VrLineFit fit{};
        vrRegresDirection(l->regres, 0, &fit);
        l->carrierX = fit.x, l->carrierY = fit.y, l->dirX = fit.dx, l->dirY = fit.dy;
        return l;
    }
    // An arc (kind 3) about (cx, cy) from angle t0 to angle t1 (radians, pixel space), a point
    // a pixel of arc length.
    VrRecord* Arc(VrRecord* a, VrRecord* b, std::int32_t cx, std::int32_t cy, std::int32_t r,
                  double t0, double t1, std::uint16_t width = 10, std::uint16_t kind = kVrArc) {
        VrRecord* arc = Make(kind);
        auto at = [&](double t) {
            return VrPoint{std::int32_t(std::lround(cx + r * std::cos(t))),
                           std::int32_t(std::lround(cy + r * std::sin(t)))};
        };
        const VrPoint s = at(t0), e = at(t1);
        Attach(arc, a, b, s.x, s.y, e.x, e.y, width);
        const std::int32_t steps = std::max<std::int32_t>(1, std::lround(std::fabs(t1 - t0) * r));
        for (std::int32_t i = 0; i <= steps; ++i) {
            const VrPoint p = at(t0 + (t1 - t0) * i / steps);
            Add(arc, p.x, p.y);
        }
        Finish(arc, steps + 1);
        arc->carrierX = cx, arc->carrierY = cy, arc->radius = r;
        return arc;
    }
    std::int32_t Count(std::uint16_t kind) const {
        std::int32_t n = 0;
        for (VrRecord* o = V_Get_object_list()->next; o; o = o->next)
            for (VrRecord* r = o->chains[kind]; r; r = r->next) ++n;
        return n;
    }
    std::vector<VrRecord*> All(std::uint16_t kind) const {
        std::vector<VrRecord*> out;
        for (VrRecord* o = V_Get_object_list()->next; o; o = o->next)
            for (VrRecord* r = o->chains[kind]; r; r = r->next) out.push_back(r);
        return out;
    }
    static std::int32_t OwnerCount(const VrRecord* r) {
        std::int32_t n = 0;
        while (n < kVrOwnerSlots && r->owners[n]) ++n;
        return n;
    }
    VrRecord* object = nullptr;

private:
    void Attach(VrRecord* l, VrRecord* a, VrRecord* b, std::int32_t x1, std::int32_t y1,
                std::int32_t x2, std::int32_t y2, std::uint16_t width) {
        l->startJunction = a, l->endJunction = b;
        l->x1 = x1, l->y1 = y1, l->x2 = x2, l->y2 = y2;
        l->width = width;
        l->regres = V_Create_regres();
        if (a) V_Add_topo_ref(a, l);
        if (b) V_Add_topo_ref(b, l);
    }
    static void Add(VrRecord* l, std::int64_t x, std::int64_t y) {
        vrRegresAddPoint(l->regres, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
    }
    static void Finish(VrRecord* l, std::int32_t points) {
        l->length = static_cast<std::uint16_t>(points);
    }
};

}  // namespace zun::cr2vlib::test
