// Frames, the distance transform and the skeleton stages, checked against brute force and
// against strokes whose skeletons are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "toolkit/cr2vlib/vr_centre_table.h"
#include "toolkit/cr2vlib/vr_skeleton.h"
#include "toolkit/cr2vlib/vr_test_support.h"
#include "toolkit/cr2vlib/vr_tracer.h"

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

// Whether the traced chains join a node at or before `first` along the bar to one at or beyond
// `last` (x, or y when upright).
bool Joins(const VrTraceResult* r, std::int32_t first, std::int32_t last, bool upright) {
    std::map<const VrTraceNode*, const VrTraceNode*> parent;
    std::function<const VrTraceNode*(const VrTraceNode*)> root = [&](const VrTraceNode* n) {
        while (parent.count(n) && parent[n] != n) n = parent[n];
        return n;
    };
    for (const VrChain* c = r->firstChain; c; c = c->next)
        parent[root(c->startNode)] = root(c->endNode);
    for (const VrTraceNode* a = r->firstNode; a; a = a->next)
        for (const VrTraceNode* b = r->firstNode; b; b = b->next)
            if ((upright ? a->y : a->x) <= first && (upright ? b->y : b->x) >= last &&
                root(a) == root(b))
                return true;
    return false;
}

// A bar whose ink narrows for a column or two keeps one skeleton through the narrowing, in each
// direction: 4 rows to 2 in the middle, at one side, 3 rows to 1, 4 to 2 for two columns.
TEST_F(Skeleton, NarrowingsKeepTheirBarWhole) {
    struct Case {
        const char* name;
        std::uint32_t height;
        std::vector<std::uint32_t> cleared;  // rows of the bar cleared in the narrow columns
        std::uint32_t columns;
    };
    const Case cases[] = {{"4 to 2", 4, {0, 3}, 1},       {"4 to 2 at one side", 4, {0, 1}, 1},
                          {"3 to 1", 3, {0, 2}, 1},       {"4 to 2 for two columns", 4, {0, 3}, 2},
                          {"6 to 2", 6, {0, 1, 4, 5}, 1}, {"5 to 2", 5, {0, 1, 4}, 1}};
    for (const Case& c : cases) {
        for (const bool upright : {false, true}) {
            PicturePtr p = MakePicture(400, 400);
            for (std::uint32_t across = 0; across < c.height; ++across)
                for (std::uint32_t along = 100; along < 300; ++along) {
                    const bool narrow = along >= 200 && along < 200 + c.columns &&
                                        std::count(c.cleared.begin(), c.cleared.end(), across);
                    if (narrow) continue;
                    const std::uint32_t x = upright ? 50 + across : along;
                    const std::uint32_t y = upright ? along : 50 + across;
                    kx::PutRowSpanTPicture(p.get(), y, x, x, 1);
                }
            VrTraceResult* r = VrTracer(SkeletonOf(p.get()));
            EXPECT_TRUE(Joins(r, 110, 290, upright)) << c.name << (upright ? ", upright" : "");
            vrFreeTraceResult(r);
        }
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

// The three skeleton stages read plainly from their rules, one pixel at a time, over a grid of
// the object's box with a blank border: a pixel outside the object reads 0.
class PlainStages {
public:
    explicit PlainStages(const VrFrame* frame)
        : xmin_(frame->xmin - 1),
          ymin_(frame->ymin),
          width_(frame->xmax - frame->xmin + 3),
          height_(frame->ymax - frame->ymin + 3),
          v_(static_cast<std::size_t>(width_ * height_), 0),
          inside_(v_.size(), false) {
        std::int32_t y = frame->ymin;
        for (const VrFrameRow* row = frame->firstRow; row; row = row->next, ++y) {
            std::vector<std::int32_t>& xs = rows_.emplace_back();
            for (std::int32_t s = 0; s < row->slotCount; ++s) {
                const VrFrameSlot& slot = row->slots[s];
                for (std::int32_t i = 0; i < slot.length; ++i) {
                    xs.push_back(slot.start + i);
                    inside_[Index(y, slot.start + i)] = true;
                    v_[Index(y, slot.start + i)] = slot.values ? slot.values[i] : 0;
                }
            }
        }
    }

    void CentreLocate() {
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            const std::int32_t y = ymin_ + static_cast<std::int32_t>(r);
            for (std::int32_t x : rows_[r]) {
                std::uint16_t& value = *Find(y, x);
                const std::uint16_t e = value & kVrDistanceBits;
                if (e == 0) continue;
                std::int32_t pattern = 0, weight = 1, digit[8];
                for (std::int32_t k = 0; k < 8; ++k, weight *= 3) {
                    const std::uint16_t n = Around(y, x, k) & kVrDistanceBits;
                    digit[k] = n < e ? 0 : (n == e ? 1 : 2);
                    pattern += weight * digit[k];
                }
                if (vrIsCentrePattern(pattern) || IsNeck(digit)) value |= kVrMark;
            }
        }
    }

    // Lower than both neighbours on one line through the pixel and not lower than either across
    // it.
    static bool OnANeckLine(const std::int32_t* digit) {
        for (std::int32_t k = 0; k < 4; ++k)
            if (digit[k] == 2 && digit[k + 4] == 2 && digit[k + 2] != 2 && digit[(k + 6) % 8] != 2)
                return true;
        return false;
    }
    // A neck the table leaves out: with an equal neighbour somewhere, but neither above nor to
    // the left.
    static bool IsNeck(const std::int32_t* digit) {
        if (std::count(digit, digit + 8, 1) == 0 || digit[2] == 1 || digit[4] == 1) return false;
        return OnANeckLine(digit);
    }

    void Connect() {
        for (std::size_t r = 0; r < rows_.size(); ++r) ConnectRow(r, true);
        for (std::size_t r = rows_.size(); r-- > 0;) ConnectRow(r, false);
        for (std::uint16_t& value : v_) value = (value & kVrMark) ? value & kVrDistanceBits : 0;
    }

    void Thin() {
        for (bool deleted = true; deleted;) {
            deleted = false;
            for (std::size_t r = 0; r < rows_.size(); ++r) {
                const std::int32_t y = ymin_ + static_cast<std::int32_t>(r);
                for (std::int32_t x : rows_[r]) {
                    std::uint16_t& p = *Find(y, x);
                    if (p == 0 || (p & kVrMark) || Keeps(y, x)) continue;
                    p |= kVrMark;
                    deleted = true;
                }
                if (r > 0) Settle(r - 1);
            }
            Settle(rows_.size() - 1);
        }
    }

    ValueMap Values() const {  // the non-zero values, keyed (column, row) as FrameValues
        ValueMap out;
        for (std::int32_t y = 0; y < height_; ++y)
            for (std::int32_t x = 0; x < width_; ++x)
                if (const std::uint16_t value = v_[static_cast<std::size_t>(y * width_ + x)])
                    out[{x + xmin_, y + ymin_ - 1}] = value;
        return out;
    }

private:
    static constexpr std::int32_t kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr std::int32_t kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

    std::size_t Index(std::int32_t y, std::int32_t x) const {
        return static_cast<std::size_t>((y - ymin_ + 1) * width_ + (x - xmin_));
    }
    std::uint16_t* Find(std::int32_t y, std::int32_t x) {
        const std::size_t i = Index(y, x);
        return inside_[i] ? &v_[i] : nullptr;
    }
    std::uint16_t Around(std::int32_t y, std::int32_t x, std::int32_t k) {
        const std::uint16_t* n = Find(y + kDy[k], x + kDx[k]);
        return n ? *n : 0;
    }
    // Marks the neighbour when its distance is `highest`; true when it did.
    bool MarkIf(std::int32_t y, std::int32_t x, std::uint16_t highest) {
        std::uint16_t* n = Find(y, x);
        if (!n || (*n & kVrDistanceBits) != highest) return false;
        *n |= kVrMark;
        return true;
    }

    void ConnectRow(std::size_t r, bool forward) {
        const std::int32_t y = ymin_ + static_cast<std::int32_t>(r);
        const std::vector<std::int32_t>& xs = rows_[r];
        const std::int32_t step = forward ? 1 : -1, across = forward ? 1 : -1;
        const auto count = static_cast<std::int32_t>(xs.size());
        for (std::int32_t i = forward ? 0 : count - 1; i >= 0 && i < count;) {
            const std::int32_t x = xs[i];
            std::uint16_t& p = *Find(y, x);
            if (!(p & kVrMark)) {
                i += step;
                continue;
            }
            const std::uint16_t d = p & kVrDistanceBits;
            std::uint16_t highest = 0;
            std::int32_t marked = 0, digit[8];
            for (std::int32_t k = 0; k < 8; ++k) {
                const std::uint16_t n = Around(y, x, k);
                highest = std::max<std::uint16_t>(highest, n & kVrDistanceBits);
                marked += (n & kVrMark) != 0;
                const std::uint16_t v = n & kVrDistanceBits;
                digit[k] = v < d ? 0 : (v == d ? 1 : 2);
            }
            if (forward && marked == 0 && d == 10 && !OnANeckLine(digit)) {
                p = d;
            } else if (d < highest) {
                std::uint16_t* back = Find(y, x - step);
                bool found = false;
                if (back && (*back & kVrDistanceBits) == highest) {
                    if (!(*back & kVrMark)) {
                        *back |= kVrMark;
                        i -= step;  // the pixel behind is handled next
                        continue;
                    }
                    found = true;
                }
                found |= MarkIf(y + across, x, highest);
                if (!MarkIf(y, x + step, highest) && !found) {
                    MarkIf(y + across, x - 1, highest);
                    MarkIf(y + across, x + 1, highest);
                }
            }
            i += step;
        }
    }

    static std::int32_t Connectivity(const bool present[8]) {
        std::int32_t n = 0;
        for (std::int32_t k = 0; k < 8; k += 2)
            n += !present[k] && (present[(k + 1) % 8] || present[(k + 2) % 8]);
        return n;
    }
    bool Keeps(std::int32_t y, std::int32_t x) {
        bool present[8], deleted[8];
        std::int32_t presentCount = 0, live = 0;
        for (std::int32_t k = 0; k < 8; ++k) {
            const std::uint16_t n = Around(y, x, k);
            present[k] = n != 0;
            deleted[k] = (n & kVrMark) != 0;
            presentCount += present[k];
            live += present[k] && !deleted[k];
        }
        if (present[0] && present[2] && present[4] && present[6]) return true;
        if (presentCount < 2 || live == 0 || Connectivity(present) != 1) return true;
        for (std::int32_t k : {2, 4}) {
            if (!deleted[k]) continue;
            bool without[8];
            std::copy(present, present + 8, without);
            without[k] = false;
            if (Connectivity(without) != 1) return true;
        }
        return false;
    }
    void Settle(std::size_t r) {
        const std::int32_t y = ymin_ + static_cast<std::int32_t>(r);
        for (std::int32_t x : rows_[r])
            if (std::uint16_t& p = *Find(y, x); p & kVrMark) p = 0;
    }

    std::int32_t xmin_, ymin_;  // the grid's first column; the object's first row
    std::int32_t width_, height_;
    std::vector<std::uint16_t> v_;                 // row by row, one row of border above
    std::vector<bool> inside_;                     // the pixel belongs to the object
    std::vector<std::vector<std::int32_t>> rows_;  // the object's columns, row by row
};

// Random strokes of every width from one to nine pixels, crossing and touching one another,
// with rings and solid blobs among them: each stage leaves every value as the plain reading of
// its rules does, pixel for pixel.
TEST_F(Skeleton, StagesLeaveWhatThePlainRulesGive) {
    std::mt19937 random(11);
    for (std::int32_t trial = 0; trial < 60; ++trial) {
        PicturePtr p = MakePicture(140, 160);
        const auto disc = [&](std::int32_t cx, std::int32_t cy, std::int32_t r) {
            for (std::int32_t y = std::max(cy - r, 1); y <= std::min(cy + r, 138); ++y) {
                std::int32_t half = 0;
                while ((half + 1) * (half + 1) + (y - cy) * (y - cy) <= r * r) ++half;
                kx::PutRowSpanTPicture(p.get(), y, std::max(cx - half, 1), std::min(cx + half, 158),
                                       1);
            }
        };
        for (std::int32_t stroke = 0; stroke < 8; ++stroke) {
            const std::int32_t x0 = random() % 150 + 5, y0 = random() % 130 + 5;
            const std::int32_t x1 = random() % 150 + 5, y1 = random() % 130 + 5;
            const std::int32_t radius = random() % 5;
            const std::int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
            for (std::int32_t t = 0; t <= steps; ++t)
                disc(x0 + (x1 - x0) * t / steps, y0 + (y1 - y0) * t / steps, radius);
        }
        const std::int32_t cx = random() % 100 + 30, cy = random() % 80 + 30;
        for (std::int32_t a = 0; a < 360; ++a)  // a ring of width about three
            disc(cx + static_cast<std::int32_t>(20 * std::cos(a * 0.0174533)),
                 cy + static_cast<std::int32_t>(20 * std::sin(a * 0.0174533)), 1);
        disc(random() % 120 + 20, random() % 100 + 20, 12);

        VrObjectList* list = vrGrabObjectsFromPicture(p.get());
        ASSERT_NE(list, nullptr);
        for (const VrObject* object = list->objects; object; object = object->next) {
            VrFrame* frame = VrDistTransform(VrFrameCreator(object));
            PlainStages plain(frame);
            VrCenterLocate(frame);
            plain.CentreLocate();
            ASSERT_EQ(FrameValues(frame), plain.Values()) << "centres, trial " << trial;
            vrConnect(frame);
            plain.Connect();
            ASSERT_EQ(FrameValues(frame), plain.Values()) << "connection, trial " << trial;
            VrThinning(frame);
            plain.Thin();
            ASSERT_EQ(FrameValues(frame), plain.Values()) << "thinning, trial " << trial;
            vrFreeFrame(frame);
        }
        vrFreeVrObjectList(list);
    }
}

}  // namespace
}  // namespace zun::cr2vlib::test
