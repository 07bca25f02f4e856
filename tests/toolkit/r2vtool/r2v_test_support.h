// Shared helpers of the raster-to-vector run tests: a pool for each test, pictures with thick
// strokes drawn by distance (so the expected geometry is known exactly), and an output callback
// that collects what a run hands out.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::r2vtool::test {

namespace kx = zun::kestrix;

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A log of this process's own, gone with the test: tests run side by side.
        kx::SetErrLogPath(::testing::TempDir() + "osr." + std::to_string(getpid()) + ".err");
        ASSERT_EQ(kx::ZUN_initOGMMPool(), 1);
        // Nothing of an earlier test's pool stays selected in the record store.
        zun::cr2vlib::V_Set_object_list(nullptr);
        zun::cr2vlib::V_Set_current_object(nullptr);
    }
    void TearDown() override {
        kx::OGMMDestroyPool();
        kx::ToolkitHeapClose();
        std::remove(kx::ErrLogPath().c_str());
    }
};

struct PictureDeleter {
    void operator()(kx::TPicture* p) const { kx::FreeTPicture(p); }
};
using PicturePtr = std::unique_ptr<kx::TPicture, PictureDeleter>;

inline PicturePtr MakePicture(std::uint32_t height, std::uint32_t width, float dpi = 300.0f) {
    PicturePtr p(kx::AllocTPicture(height, width));
    p->columnDpi = p->rowDpi = dpi;
    return p;
}

inline void SetPixel(kx::TPicture* p, std::int32_t x, std::int32_t y) {
    if (x >= 0 && y >= 0 && x < static_cast<std::int32_t>(p->width) &&
        y < static_cast<std::int32_t>(p->height))
        kx::PutRowSpanTPicture(p, static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(x),
                               static_cast<std::uint32_t>(x), 1);
}

// Every pixel whose centre lies within width / 2 of the segment.
inline void Stroke(kx::TPicture* p, double x1, double y1, double x2, double y2, double width) {
    const double h = width / 2;
    const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
    for (std::int32_t y = std::int32_t(std::min(y1, y2) - h - 1); y <= std::max(y1, y2) + h + 1;
         ++y)
        for (std::int32_t x = std::int32_t(std::min(x1, x2) - h - 1); x <= std::max(x1, x2) + h + 1;
             ++x) {
            double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = x1 + t * dx - x, ey = y1 + t * dy - y;
            if (ex * ex + ey * ey <= h * h) SetPixel(p, x, y);
        }
}

// A ring of the width about (cx, cy), between two angles (radians, atan2 of pixel offsets).
inline void Ring(kx::TPicture* p, double cx, double cy, double r, double width, double a0 = -10,
                 double a1 = 10) {
    const double h = width / 2;
    for (std::int32_t y = std::int32_t(cy - r - h - 1); y <= cy + r + h + 1; ++y)
        for (std::int32_t x = std::int32_t(cx - r - h - 1); x <= cx + r + h + 1; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            const double a = std::atan2(y - cy, x - cx);
            if (std::fabs(d - r) <= h && a >= a0 && a <= a1) SetPixel(p, x, y);
        }
}

inline void FillTriangle(kx::TPicture* p, double ax, double ay, double bx, double by, double cx,
                         double cy) {
    auto side = [](double px, double py, double qx, double qy, double x, double y) {
        return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    for (std::int32_t y = std::int32_t(std::min({ay, by, cy})); y <= std::max({ay, by, cy}); ++y)
        for (std::int32_t x = std::int32_t(std::min({ax, bx, cx})); x <= std::max({ax, bx, cx});
             ++x) {
            const double s1 = side(ax, ay, bx, by, x, y), s2 = side(bx, by, cx, cy, x, y),
                         s3 = side(cx, cy, ax, ay, x, y);
            if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0))
                SetPixel(p, x, y);
        }
}

// What a run handed out, values in pixels (1/1024 pixel divided).
struct Output {
    std::int32_t type;
    std::vector<double> values;
};

inline std::vector<Output>& Collected() {
    static std::vector<Output> out;
    return out;
}

inline std::int32_t Collect(std::int32_t type, const std::int32_t* values) {
    static constexpr std::int32_t kCounts[] = {0, 5, 8, 4, 6};
    const std::int32_t base = type & 3;
    const std::int32_t count = type == 4 ? 6 : kCounts[base];
    Output o{type, {}};
    for (std::int32_t i = 0; i < count; ++i) o.values.push_back(values[i] / 1024.0);
    Collected().push_back(o);
    return 0;
}

inline std::vector<Output> OfType(std::int32_t type) {
    std::vector<Output> out;
    for (const Output& o : Collected())
        if (o.type == type) out.push_back(o);
    return out;
}

}  // namespace zun::r2vtool::test
