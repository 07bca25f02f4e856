// Shared helpers of the vectoriser tests: a pool for each test, pictures drawn from text or
// spans, and the frame of a picture's first object run through the skeleton stages.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/cr2vlib/vr_frame.h"
#include "toolkit/cr2vlib/vr_objects.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::cr2vlib::test {

namespace kx = zun::kestrix;

// Every test gets a fresh pool heap, as a counted toolkit operation would.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A log of this process's own, gone with the test: tests run side by side.
        kx::SetErrLogPath(::testing::TempDir() + "osr." + std::to_string(getpid()) + ".err");
        ASSERT_EQ(kx::ZUN_initOGMMPool(), 1);
    }
    void TearDown() override {
        kx::OGMMDestroyPool();
        std::remove(kx::ErrLogPath().c_str());
    }
};

struct PictureDeleter {
    void operator()(kx::TPicture* p) const { kx::FreeTPicture(p); }
};
using PicturePtr = std::unique_ptr<kx::TPicture, PictureDeleter>;

inline PicturePtr MakePicture(std::uint32_t height, std::uint32_t width) {
    PicturePtr p(kx::AllocTPicture(height, width));
    p->columnDpi = p->rowDpi = 200;
    return p;
}

// '#' is ink, anything else white; row 0 first.
inline PicturePtr Picture(const std::vector<std::string>& rows, std::uint32_t margin = 0) {
    std::uint32_t width = 0;
    for (const auto& r : rows) width = std::max<std::uint32_t>(width, r.size());
    PicturePtr p = MakePicture(rows.size() + 2 * margin, width + 2 * margin);
    for (std::uint32_t y = 0; y < rows.size(); ++y)
        for (std::uint32_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#')
                kx::PutRowSpanTPicture(p.get(), y + margin, x + margin, x + margin, 1);
    return p;
}

using Pixels = std::set<std::pair<std::int32_t, std::int32_t>>;  // (x, y)
using ValueMap = std::map<std::pair<std::int32_t, std::int32_t>, std::uint16_t>;

// Every pixel of a frame with a non-zero value.
inline ValueMap FrameValues(const VrFrame* frame) {
    ValueMap values;
    std::int32_t y = frame->ymin;
    for (const VrFrameRow* row = frame->firstRow; row; row = row->next, ++y)
        for (std::int32_t s = 0; s < row->slotCount; ++s) {
            const VrFrameSlot& slot = row->slots[s];
            if (!slot.values) continue;
            for (std::int32_t i = 0; i < slot.length; ++i)
                if (slot.values[i]) values[{slot.start + i, y}] = slot.values[i];
        }
    return values;
}

inline Pixels ObjectPixels(const VrObject* object) {
    Pixels pixels;
    vrForEachRun(object, [&](std::int32_t row, std::int32_t start, std::int32_t length) {
        for (std::int32_t x = start; x < start + length; ++x) pixels.insert({x, row});
    });
    return pixels;
}

}  // namespace zun::cr2vlib::test
