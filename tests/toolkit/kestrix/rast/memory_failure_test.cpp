// Failing each allocation in turn: the selections and the inversion either finish or leave the
// pictures as they were.
#include <gtest/gtest.h>

#include "platform/os/private_heap.h"
#include "toolkit/kestrix/geometry/circles.h"
#include "toolkit/kestrix/rast/circle_select.h"
#include "toolkit/kestrix/rast/line_select.h"
#include "toolkit/kestrix/rast/object_select.h"
#include "toolkit/kestrix/rast/picture_text.h"
#include "toolkit/kestrix/rast/rast.h"
#include "toolkit/kestrix/rast/segment_select.h"

namespace zun::kestrix {
namespace {

using test::Bytes;
using test::Owned;

// A picture whose objects spread over many tiles.
TPicture* Page() {
    TPicture* p = test::BlankPicture(130, 170);
    test::FillBox(p, 5, 5, 160, 7);
    test::FillBox(p, 80, 5, 82, 120);
    test::FillBox(p, 20, 100, 150, 101);
    test::FillBox(p, 140, 30, 165, 90);
    return p;
}

TEST(MemoryFailure, ObjectFloodLosesNoPixel) {
    bool sawFailure = false, sawSuccess = false;
    for (uint64_t n = 1; n < 200 && !sawSuccess; ++n) {
        Owned page(Page());
        Owned sel(test::BlankPicture(130, 170));
        const auto before = Bytes(page.get());
        int32_t seed[2] = {81, 50};
        SelSeedList seeds{1, seed};
        zun::os::FailNthHeapAllocation(n);
        const int32_t ok = SelectObjectTPicture(page.get(), sel.get(), {0, 0, 169, 129}, 1, &seeds);
        zun::os::FailNthHeapAllocation(0);
        auto after = Bytes(page.get());
        const auto taken = Bytes(sel.get());
        if (ok == 1) {
            sawSuccess = true;
            for (std::size_t i = 0; i < after.size(); ++i) after[i] |= taken[i];
            EXPECT_EQ(after, before);
        } else {
            sawFailure = true;
            EXPECT_EQ(after, before) << "allocation " << n;
            EXPECT_EQ(test::BlackCount(sel.get()), 0) << "allocation " << n;
        }
    }
    EXPECT_TRUE(sawFailure);
    EXPECT_TRUE(sawSuccess);
}

TEST(MemoryFailure, InversionIsAllOrNothing) {
    bool sawSuccess = false;
    for (uint64_t n = 1; n < 200 && !sawSuccess; ++n) {
        Owned page(Page());
        const auto before = Bytes(page.get());
        zun::os::FailNthHeapAllocation(n);
        const int32_t ok = rastNotImage(page.get());
        zun::os::FailNthHeapAllocation(0);
        const auto after = Bytes(page.get());
        if (ok == 1) {
            sawSuccess = true;
            for (std::size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i], 1 - before[i]);
        } else {
            EXPECT_EQ(after, before) << "allocation " << n;
        }
    }
    EXPECT_TRUE(sawSuccess);
}

// With a copy flag of 1 every transform leaves the caller's picture as it was, whichever
// allocation fails, and hands back a picture or nothing (the sanitizer build finds leaks and
// double frees).
TEST(MemoryFailure, TransformsOnCopiesLeaveTheOriginal) {
    Owned page(Page());
    const auto before = Bytes(page.get());
    const gPoint centre{70, 60};
    const gExtents window{10, 10, 100, 90};
    for (uint64_t n = 1; n < 120; ++n) {
        for (int which = 0; which < 7; ++which) {
            zun::os::FailNthHeapAllocation(n);
            TPicture* r = nullptr;
            switch (which) {
                case 0:
                    r = rastRotateImage(page.get(), 0.3, nullptr, 1);
                    break;
                case 1:
                    r = rastRotateImageData(page.get(), &centre, 0.7, 1);
                    break;
                case 2:
                    r = rastMirrorImageData(page.get(), &centre, 0.4, 1);
                    break;
                case 3:
                    r = rastScaleImageData(page.get(), &centre, 1.5, 0.5, 1);
                    break;
                case 4:
                    r = rastShearImage(page.get(), 0.2, 0.1, 1);
                    break;
                case 5:
                    r = rastTranslateImageData(page.get(), 7, -5, 1);
                    break;
                default:
                    r = rastScaleImageWindow(page.get(), 45, 40, &window);
                    break;
            }
            zun::os::FailNthHeapAllocation(0);
            EXPECT_NE(r, page.get());
            FreeTPicture(r);
            ASSERT_EQ(Bytes(page.get()), before) << "transform " << which << ", allocation " << n;
        }
    }
}

// The tracers never change the source, and a failed line or circle pick leaves its selection
// picture empty.
TEST(MemoryFailure, TracersLeaveTheSourceAndAnEmptySelection) {
    Owned page(Page());
    ASSERT_EQ(DrawCircleTPicture(page.get(), 60, 60, 40, 3, 1), 1);
    const auto before = Bytes(page.get());
    for (uint64_t n = 1; n < 400; ++n) {
        Owned sel(test::BlankPicture(130, 170));
        int32_t x0, y0, x1, y1, cx, cy, r;
        int16_t w;
        zun::os::FailNthHeapAllocation(n);
        const int32_t line = SelectLineTPicture(page.get(), sel.get(), 81, 10, 81, 115, 0, 0, 0,
                                                &x0, &y0, &x1, &y1, &w);
        zun::os::FailNthHeapAllocation(0);
        EXPECT_EQ(Bytes(page.get()), before) << "line, allocation " << n;
        if (line == 0) {
            EXPECT_EQ(test::BlackCount(sel.get()), 0) << "line, allocation " << n;
        }
        Owned ring(test::BlankPicture(130, 170));
        zun::os::FailNthHeapAllocation(n);
        const int32_t circle =
            SelectCircleTPicture(page.get(), ring.get(), 60, 60, 40, 0, 0, &cx, &cy, &r, &w);
        zun::os::FailNthHeapAllocation(0);
        EXPECT_EQ(Bytes(page.get()), before) << "circle, allocation " << n;
        if (circle == 0) {
            EXPECT_EQ(test::BlackCount(ring.get()), 0) << "circle, allocation " << n;
        }
        Owned seg(test::BlankPicture(130, 170));
        zun::os::FailNthHeapAllocation(n);
        SelectSegmentTPicture(page.get(), seg.get(), {0, 0, 169, 130}, 81, 60);
        zun::os::FailNthHeapAllocation(0);
        EXPECT_EQ(Bytes(page.get()), before) << "segment, allocation " << n;
    }
}

}  // namespace
}  // namespace zun::kestrix
