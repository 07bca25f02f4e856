// Frames, the distance transform and the skeleton stages, checked against brute force and
// against strokes whose skeletons are known.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "toolkit/cr2vlib/vr_centre_table.h"
#include "toolkit/cr2vlib/vr_skeleton.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {
namespace {

using Skeleton = PoolTest;

// The frame of the first object of a picture.
VrFrame* FirstFrame(const kx::TPicture* picture) {
    VrObjectList* list = vrGrabObjectsFromPicture(picture);
    EXPECT_NE(list, nullptr);
    VrFrame* frame = VrFrameCreator(list->objects);
    vrFreeVrObjectList(list);
    return frame;
}

// 10/14 chamfer distance of every ink pixel by relaxation until nothing changes.
ValueMap NaiveChamfer(const Pixels& ink) {
    ValueMap d;
    for (const auto& p : ink) d[p] = 30000;
    bool changed = true;
    while (changed) {
        changed = false;
        for (auto& [p, v] : d) {
            for (std::int32_t dy = -1; dy <= 1; ++dy)
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    if (!dx && !dy) continue;
                    const auto it = d.find({p.first + dx, p.second + dy});
                    const std::int32_t n = it == d.end() ? 0 : it->second;
                    const std::int32_t w = (dx && dy) ? 14 : 10;
                    if (n + w < v) {
                        v = static_cast<std::uint16_t>(n + w);
                        changed = true;
                    }
                }
        }
    }
    return d;
}

// A row of three runs, the middle one without values: a window read in one sweep holds what
// column-by-column reads give, wherever the window lies and in whatever order windows are asked
// of one reader.
TEST(RowReader, ReadsAWindowAsItReadsEachColumn) {
    std::uint16_t left[] = {5, 6, 7, 0x8008}, right[] = {1, 2, 3, 4, 5};
    VrFrameSlot slots[] = {{3, 4, left}, {9, 2, nullptr}, {12, 5, right}};
    const VrFrameRow row{nullptr, nullptr, 3, slots};
    VrRowReader windows(&row);
    std::mt19937 rng(5);
    for (std::int32_t trial = 0; trial < 400; ++trial) {
        const std::int32_t first = static_cast<std::int32_t>(rng() % 24) - 3;
        const std::int32_t count = static_cast<std::int32_t>(rng() % 10);
        std::vector<std::int32_t> whole(static_cast<std::size_t>(count) + 1, -1);
        std::vector<std::uint16_t> masked(static_cast<std::size_t>(count) + 1, 0xffff);
        windows.Span(first, count, whole.data());
        windows.Span(first, count, masked.data(), kVrDistanceBits);
        VrRowReader columns(&row);
        for (std::int32_t i = 0; i < count; ++i) {
            ASSERT_EQ(whole[i], columns.Value(first + i)) << first << "+" << i;
            ASSERT_EQ(masked[i], columns.Value(first + i) & kVrDistanceBits) << first << "+" << i;
        }
        EXPECT_EQ(whole[count], -1);  // nothing is written past the window
        EXPECT_EQ(masked[count], 0xffff);
    }
}

TEST_F(Skeleton, DistanceTransformEqualsNaiveChamfer) {
    std::mt19937 random(7);
    for (std::int32_t trial = 0; trial < 6; ++trial) {
        // A blob of random rectangles, joined by a bar so that it is one object.
        PicturePtr p = MakePicture(60, 80);
        kx::PutRowSpanTPicture(p.get(), 30, 2, 77, 1);
        for (std::int32_t r = 0; r < 12; ++r) {
            const std::uint32_t x = random() % 60 + 2, y = random() % 40 + 2;
            const std::uint32_t w = random() % 15 + 1, h = random() % 15 + 1;
            for (std::uint32_t row = y; row < std::min(y + h, 58u); ++row)
                kx::PutRowSpanTPicture(p.get(), row, x, std::min(x + w, 77u), 1);
        }
        VrObjectList* list = vrGrabObjectsFromPicture(p.get());
        ASSERT_NE(list, nullptr);
        const Pixels ink = ObjectPixels(list->objects);
        VrFrame* frame = VrDistTransform(VrFrameCreator(list->objects));
        EXPECT_EQ(FrameValues(frame), NaiveChamfer(ink)) << "trial " << trial;
        vrFreeFrame(frame);
        vrFreeVrObjectList(list);
    }
}

TEST_F(Skeleton, CombOfSeventyRunsTransformsLikeNaiveChamfer) {
    // Seventy teeth hanging from a back: rows 2.. hold 70 runs each.
    PicturePtr p = MakePicture(12, 300);
    kx::PutRowSpanTPicture(p.get(), 0, 0, 279, 1);
    kx::PutRowSpanTPicture(p.get(), 1, 0, 279, 1);
    for (std::uint32_t row = 2; row < 10; ++row)
        for (std::uint32_t t = 0; t < 70; ++t)
            kx::PutRowSpanTPicture(p.get(), row, 4 * t, 4 * t + 1, 1);
    VrObjectList* list = vrGrabObjectsFromPicture(p.get());
    ASSERT_NE(list, nullptr);
    VrFrame* frame = VrDistTransform(VrFrameCreator(list->objects));
    EXPECT_EQ(frame->lastRow->slotCount, 70);
    EXPECT_EQ(FrameValues(frame), NaiveChamfer(ObjectPixels(list->objects)));
    vrFreeFrame(frame);
    vrFreeVrObjectList(list);
}

TEST_F(Skeleton, SquaresHaveTheirChamferCentres) {
    PicturePtr p = Picture({"#####", "#####", "#####", "#####", "#####"}, 2);
    VrFrame* frame = VrDistTransform(FirstFrame(p.get()));
    const ValueMap v = FrameValues(frame);
    EXPECT_EQ(v.at({4, 4}), 30);
    EXPECT_EQ(v.at({3, 3}), 20);
    EXPECT_EQ(v.at({2, 2}), 10);
    vrFreeFrame(frame);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(CentreTable, HoldsTheRidgePatterns) {
    std::int32_t set = 0;
    for (std::int32_t e = 0; e < kVrCentrePatterns; ++e) set += vrIsCentrePattern(e);
    EXPECT_EQ(set, 5398);
    EXPECT_EQ(Crc32(kVrCentreTable, kVrCentreTableBytes), 0xac4f27b8u);
    for (std::int32_t e : {0, 3241, 1476}) EXPECT_TRUE(vrIsCentrePattern(e)) << e;
    for (std::int32_t e : {78, 121, 6560}) EXPECT_FALSE(vrIsCentrePattern(e)) << e;
}

VrFrame* SkeletonOf(const kx::TPicture* picture) {
    VrFrame* frame = FirstFrame(picture);
    return VrThinning(vrConnect(VrCenterLocate(VrDistTransform(frame))));
}

std::int32_t NeighbourCount(const ValueMap& v, std::pair<std::int32_t, std::int32_t> p) {
    std::int32_t n = 0;
    for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && v.count({p.first + dx, p.second + dy})) ++n;
    return n;
}

TEST_F(Skeleton, BarsThinToTheirCentreLine) {
    struct Case {
        std::uint32_t height;
        std::size_t pixels;
        std::int32_t row;
        std::uint16_t value;
    };
    const Case cases[] = {{1, 200, 50, 10}, {2, 198, 50, 10}, {3, 202, 51, 20},
                          {4, 204, 51, 20}, {5, 204, 52, 30}, {7, 206, 53, 40}};
    for (const Case& c : cases) {
        PicturePtr p = MakePicture(120, 400);
        for (std::uint32_t row = 50; row < 50 + c.height; ++row)
            kx::PutRowSpanTPicture(p.get(), row, 100, 299, 1);
        VrFrame* frame = SkeletonOf(p.get());
        const ValueMap v = FrameValues(frame);
        EXPECT_EQ(v.size(), c.pixels) << "height " << c.height;
        std::int32_t atColumn = 0;
        for (const auto& [pixel, value] : v) {
            if (pixel.first != 200) continue;
            ++atColumn;
            EXPECT_EQ(pixel.second, c.row) << "height " << c.height;
            EXPECT_EQ(value, c.value) << "height " << c.height;
        }
        EXPECT_EQ(atColumn, 1) << "height " << c.height;
        if (c.height >= 3) {
            // The ends fork to the four corners.
            const std::int32_t bottom = 50 + c.height - 1;
            for (auto corner : {std::pair{100, 50}, std::pair{299, 50}, std::pair{100, bottom},
                                std::pair{299, bottom}})
                EXPECT_TRUE(v.count(corner))
                    << "height " << c.height << " corner " << corner.first << "," << corner.second;
        }
        vrFreeFrame(frame);
    }
}

TEST_F(Skeleton, RingThinsToAClosedCurve) {
    PicturePtr p = MakePicture(400, 400);
    for (std::int32_t y = 140; y <= 260; ++y)
        for (std::int32_t x = 140; x <= 260; ++x) {
            const std::int32_t d2 = (x - 200) * (x - 200) + (y - 200) * (y - 200);
            if (d2 >= 48 * 48 && d2 <= 52 * 52) kx::PutRowSpanTPicture(p.get(), y, x, x, 1);
        }
    VrFrame* frame = SkeletonOf(p.get());
    const ValueMap v = FrameValues(frame);
    EXPECT_EQ(v.size(), 281u);
    for (const auto& [pixel, value] : v) EXPECT_EQ(NeighbourCount(v, pixel), 2);
    vrFreeFrame(frame);
}

}  // namespace
}  // namespace zun::cr2vlib::test
