// The CAD recognition run end to end on shapes whose vectors are known.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/os/private_heap.h"
#include "toolkit/cr2vlib/vr_frame.h"
#include "toolkit/cr2vlib/vr_runs.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {
namespace {

class CadRun : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        param = vrCreateVrRecogParam(kVrCadType);
        param->textMax = 0;  // as the runs set it
        param->textMin = 0;
    }
    VrRecogResult* Run(const kx::TPicture* p) { return vrCadR2v(p, param, nullptr); }
    static std::vector<VrRecord*> Records(VrDatabaseHandle* db, VrKindMask mask) {
        std::vector<VrRecord*> out;
        vrOpenScan(db, mask);
        for (VrRecord* r = vrNextRecord(); r; r = vrNextRecord()) out.push_back(r);
        vrCloseScan();
        return out;
    }
    VrRecogParam* param = nullptr;
};

void Disk(kx::TPicture* p, std::int32_t cx, std::int32_t cy, double r0, double r1) {
    for (std::int32_t y = cy - r1 - 1; y <= cy + r1 + 1; ++y)
        for (std::int32_t x = cx - r1 - 1; x <= cx + r1 + 1; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d >= r0 && d <= r1) kx::PutRowSpanTPicture(p, y, x, x, 1);
        }
}

TEST_F(CadRun, ThinBarIsOneLineBetweenTwoBlobs) {
    PicturePtr p = MakePicture(120, 400);
    kx::PutRowSpanTPicture(p.get(), 50, 100, 299, 1);
    VrRecogResult* r = Run(p.get());
    ASSERT_NE(r, nullptr);
    const auto lines = Records(r->kept, kind_mask::kLines);
    ASSERT_EQ(lines.size(), 1u);
    const VrRecord* l = lines[0];
    EXPECT_EQ(std::min(l->x1, l->x2), 100);
    EXPECT_EQ(std::max(l->x1, l->x2), 299);
    EXPECT_EQ(l->y1, 50);
    EXPECT_EQ(l->y2, 50);
    EXPECT_EQ(l->width, 10);
    EXPECT_EQ(l->dirX, 32767);
    EXPECT_EQ(l->dirY, 0);
    EXPECT_EQ(Records(r->kept, kind_mask::kBlobs).size(), 2u);
    EXPECT_EQ(Records(r->small, 0xffff).size(), 0u);
    vrFreeRecogResult(r);
}

TEST_F(CadRun, WidthsComeFromTheDistanceValues) {
    // Strokes of 1 to 5 pixels: 10, 10, 20, 20, 30 fifths of a pixel.
    const std::uint16_t widths[] = {10, 10, 20, 20, 30};
    for (std::uint32_t height = 1; height <= 5; ++height) {
        PicturePtr p = MakePicture(120, 400);
        for (std::uint32_t row = 50; row < 50 + height; ++row)
            kx::PutRowSpanTPicture(p.get(), row, 100, 299, 1);
        VrRecogResult* r = Run(p.get());
        ASSERT_NE(r, nullptr);
        const auto lines = Records(r->kept, kind_mask::kLines);
        ASSERT_GE(lines.size(), 1u) << height;
        const VrRecord* longest = lines[0];
        for (const VrRecord* l : lines)
            if (l->length > longest->length) longest = l;
        EXPECT_EQ(longest->width, widths[height - 1]) << "height " << height;
        vrFreeRecogResult(r);
    }
}

TEST_F(CadRun, WidePictureVectorises) {
    PicturePtr p = MakePicture(60, 20000);
    for (std::uint32_t row = 20; row < 23; ++row)
        kx::PutRowSpanTPicture(p.get(), row, 10, 19989, 1);
    VrRecogResult* r = Run(p.get());
    ASSERT_NE(r, nullptr);
    std::int32_t longest = 0;
    for (const VrRecord* l : Records(r->kept, kind_mask::kLines))
        longest = std::max(longest, std::abs(l->x2 - l->x1));
    EXPECT_GT(longest, 19900);
    vrFreeRecogResult(r);
}

TEST_F(CadRun, RingIsOneCircleWhereverItLies) {
    for (std::int32_t shift : {0, 30000}) {
        PicturePtr p = MakePicture(400 + shift, 400 + shift);
        Disk(p.get(), 200 + shift, 200 + shift, 48, 52);
        VrRecogResult* r = Run(p.get());
        ASSERT_NE(r, nullptr);
        const auto circles = Records(r->kept, kind_mask::kCircles);
        ASSERT_EQ(circles.size(), 1u) << "shift " << shift;
        const VrRecord* c = circles[0];
        EXPECT_EQ(VrKind(c), kVrCircle);
        EXPECT_NEAR(c->carrierX, 200 + shift, 1);
        EXPECT_NEAR(c->carrierY, 200 + shift, 1);
        EXPECT_NEAR(c->radius, 50, 1);
        vrFreeRecogResult(r);
    }
}

TEST_F(CadRun, PlusSignIsFourLinesAtOneJunction) {
    PicturePtr p = MakePicture(300, 300);
    for (std::uint32_t y = 148; y <= 152; ++y) kx::PutRowSpanTPicture(p.get(), y, 50, 250, 1);
    for (std::uint32_t y = 50; y <= 250; ++y) kx::PutRowSpanTPicture(p.get(), y, 148, 152, 1);
    VrRecogResult* r = Run(p.get());
    ASSERT_NE(r, nullptr);
    const auto lines = Records(r->kept, kind_mask::kLines);
    ASSERT_EQ(lines.size(), 4u);
    std::map<VrRecord*, int> junctions;
    for (VrRecord* l : lines) {
        ++junctions[l->startJunction];
        ++junctions[l->endJunction];
    }
    std::int32_t centre = 0;
    for (auto& [j, n] : junctions)
        if (n == 4) {
            ++centre;
            EXPECT_EQ(vrTopoRefCount(j), 4);
        }
    EXPECT_EQ(centre, 1);
    vrFreeRecogResult(r);
}

TEST_F(CadRun, FilledDiskIsADiskShape) {
    PicturePtr p = MakePicture(200, 200);
    Disk(p.get(), 100, 100, 0, 20);
    VrRecogResult* r = Run(p.get());
    ASSERT_NE(r, nullptr);
    bool disk = false;
    for (VrRecord* b : Records(r->kept, kind_mask::kBlobs))
        for (VrBlobShape* s = b->shapes; s; s = s->next)
            disk |= s->shapeClass == shape_class::kDisk;
    EXPECT_TRUE(disk);
    vrFreeRecogResult(r);
}

std::vector<std::pair<double, double>> g_progress;

TEST_F(CadRun, ProgressCountsPixels) {
    PicturePtr p = MakePicture(100, 1000);
    kx::PutRowSpanTPicture(p.get(), 10, 0, 99, 1);
    kx::PutRowSpanTPicture(p.get(), 30, 0, 199, 1);
    kx::PutRowSpanTPicture(p.get(), 60, 0, 699, 1);
    g_progress.clear();
    VrRecogResult* r = vrCadR2v(p.get(), param, [](double done, double total) {
        g_progress.push_back({done, total});
    });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(g_progress,
              (std::vector<std::pair<double, double>>{{100, 1000}, {300, 1000}, {1000, 1000}}));
    // The last object vectorised stands first.
    EXPECT_EQ(r->kept->objects->right, 699);
    vrFreeRecogResult(r);
}

TEST_F(CadRun, ReadyFrameIsVectorisedFirst) {
    PicturePtr p = MakePicture(100, 400);
    kx::PutRowSpanTPicture(p.get(), 20, 10, 109, 1);
    kx::PutRowSpanTPicture(p.get(), 60, 10, 309, 1);
    VrObjectList* list = vrGrabObjectsFromPicture(p.get());
    ASSERT_NE(list, nullptr);
    VrObject* first = list->objects;
    list->readyFrame = VrFrameCreator(first);
    list->objects = first->next;
    list->objects->prev = nullptr;
    --list->objectCount;
    vrFreeObject(first);
    VrRecogResult* r = vrCadR2vFromObjects(list, param, nullptr);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->kept->objects, nullptr);
    EXPECT_EQ(r->kept->objects->right, 309);  // vectorised last, listed first
    ASSERT_NE(r->kept->objects->next, nullptr);
    EXPECT_EQ(r->kept->objects->next->right, 109);  // the ready frame
    vrFreeRecogResult(r);
}

TEST_F(CadRun, EmptyPictureHasNoResult) {
    PicturePtr p = MakePicture(50, 50);
    EXPECT_EQ(Run(p.get()), nullptr);
}

}  // namespace
}  // namespace zun::cr2vlib::test

namespace zun::cr2vlib::test {
namespace {

using MapRun = PoolTest;

TEST_F(MapRun, SineStrokeIsACurve) {
    VrRecogParam* param = vrCreateVrRecogParam(kVrMapType);
    param->textMax = 0;
    PicturePtr p = MakePicture(200, 500);
    for (std::int32_t x = 50; x <= 450; ++x) {
        const std::int32_t y = static_cast<std::int32_t>(100 + 40 * std::sin((x - 50) / 64.0));
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            kx::PutRowSpanTPicture(p.get(), y + dy, x - 1, x + 1, 1);
    }
    VrRecogResult* r = vrMapR2v(p.get(), param, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kept->type, kVrMapDatabase);
    std::int32_t curves = 0, arcs = 0;
    vrOpenScan(r->kept, 0x7fff);
    for (VrRecord* rec = vrNextRecord(); rec; rec = vrNextRecord()) {
        if (VrKind(rec) == kVrCurve) {
            ++curves;
            EXPECT_GT(rec->pointCount, 3);
            EXPECT_EQ(rec->line1->startJunction, rec);
            EXPECT_EQ(rec->line1->endJunction, rec->startJunction);
            EXPECT_EQ(rec->line2->endJunction, rec->endJunction);
            EXPECT_EQ(VrKind(rec->startJunction), kVrBlob);
        }
        if (VrKindIn(rec, kind_mask::kCurved | kind_mask::kFlatCurves)) ++arcs;
    }
    vrCloseScan();
    EXPECT_GE(curves, 1);
    EXPECT_EQ(arcs, 0);
    vrFreeRecogResult(r);
}

}  // namespace
}  // namespace zun::cr2vlib::test

namespace zun::cr2vlib::test {
namespace {

using MemoryFailure = PoolTest;

TEST_F(MemoryFailure, IsReportedAsAnErrorNeverAnExit) {
    VrRecogParam* param = vrCreateVrRecogParam(kVrCadType);
    param->textMax = 0;
    PicturePtr p = MakePicture(300, 300);
    for (std::uint32_t y = 148; y <= 152; ++y) kx::PutRowSpanTPicture(p.get(), y, 50, 250, 1);
    for (std::uint32_t y = 50; y <= 250; ++y) kx::PutRowSpanTPicture(p.get(), y, 148, 152, 1);
    // Fail each of the first allocations of a run in turn: the run either succeeds or fails with
    // the memory code, and what it had built can be freed.
    std::int32_t failures = 0;
    for (std::uint64_t n = 1; n <= 400; n += 7) {
        zun::os::FailNthHeapAllocation(n);
        try {
            VrRecogResult* r = vrCadR2v(p.get(), param, nullptr);
            zun::os::FailNthHeapAllocation(0);
            vrFreeRecogResult(r);
        } catch (const kx::ToolkitFatalError& e) {
            zun::os::FailNthHeapAllocation(0);
            EXPECT_EQ(e.Code(), kx::log_code::kOutOfMemory) << n;
            EXPECT_EQ(kx::ErrLogLastCode(), kx::log_code::kOutOfMemory);
            vrFreeRunInProgress();
            ++failures;
        }
    }
    EXPECT_GT(failures, 0);
    zun::os::FailNthHeapAllocation(1);
    EXPECT_THROW(vrCreateVrRecogParam(kVrMapType), kx::ToolkitFatalError);
    zun::os::FailNthHeapAllocation(0);
}

// A bar 7 pixels thick (half width 3) from x 20 to 150 along row 100.
void Bar(kx::TPicture* p) {
    for (std::int32_t y = 97; y <= 103; ++y) kx::PutRowSpanTPicture(p, y, 20, 150, 1);
}

TEST_F(CadRun, BlobShapesAreRaisedWhenTheBlobIsAtMostTwiceItsStrokeWide) {
    // A blob at the end of one stroke gets shapes when its half width exceeds the stroke's by
    // more than a pixel; its shape is raised (a widened stroke end rather than a mark of its
    // own) when it is at most twice as wide. A lone blob has no stroke and is never raised.
    struct Case {
        const char* what;
        void (*draw)(kx::TPicture*);
        std::uint16_t shapeClass;
    };
    const Case cases[] = {
        {"bar into a disk of radius 6",
         [](kx::TPicture* p) {
             Bar(p);
             Disk(p, 150, 100, 0, 6);
         },
         shape_class::kNarrowDisk},
        {"bar into a disk of radius 9",
         [](kx::TPicture* p) {
             Bar(p);
             Disk(p, 150, 100, 0, 9);
         },
         shape_class::kDisk},
        {"bar into a block 12 high",
         [](kx::TPicture* p) {
             Bar(p);
             for (std::int32_t y = 94; y < 106; ++y) kx::PutRowSpanTPicture(p, y, 150, 174, 1);
         },
         shape_class::kNarrowPolygon},
        {"a filled triangle alone",
         [](kx::TPicture* p) {
             for (std::int32_t y = 0; y < 30; ++y)
                 kx::PutRowSpanTPicture(p, 100 + y, 100, 100 + (30 - y) * 2, 1);
         },
         shape_class::kPolygon},
    };
    for (const Case& c : cases) {
        PicturePtr p = MakePicture(300, 200);
        c.draw(p.get());
        VrRecogResult* r = Run(p.get());
        ASSERT_NE(r, nullptr) << c.what;
        std::vector<const VrBlobShape*> shapes;
        for (VrRecord* b : Records(r->kept, kind_mask::kBlobs))
            for (const VrBlobShape* s = b->shapes; s; s = s->next) shapes.push_back(s);
        ASSERT_EQ(shapes.size(), 1u) << c.what;
        EXPECT_EQ(shapes[0]->shapeClass, c.shapeClass) << c.what;
        if (c.shapeClass == shape_class::kPolygon) {
            // The triangle's outline: its points lie on the triangle's box, and it ends.
            const VrBlobShape* s = shapes[0];
            ASSERT_GE(s->pointCount, 3);
            for (std::int32_t k = 0; k < s->pointCount; ++k) {
                EXPECT_GE(s->words[2 * k], 99) << k;
                EXPECT_LE(s->words[2 * k], 161) << k;
                EXPECT_GE(s->words[2 * k + 1], 99) << k;
                EXPECT_LE(s->words[2 * k + 1], 130) << k;
            }
            EXPECT_EQ(s->words[2 * s->pointCount], kVrShapeEnd);
        }
        vrFreeRecogResult(r);
    }
}

}  // namespace
}  // namespace zun::cr2vlib::test
