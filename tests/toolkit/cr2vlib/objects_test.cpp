// Object grabbing and object search against a plain flood fill, and the grabber's edge cases.
#include <gtest/gtest.h>

#include <random>

#include "toolkit/cr2vlib/vr_objects.h"
#include "toolkit/cr2vlib/vr_test_support.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cr2vlib::test {
namespace {

using Grabber = PoolTest;

struct Component {
    Pixels pixels;
    std::int32_t xmin, xmax, ymin, ymax;
};

// 8-connected components of a bitmap by flood fill, ordered by their first pixel in row order.
std::vector<Component> FloodFill(const std::vector<std::vector<bool>>& ink) {
    const std::int32_t h = ink.size(), w = ink[0].size();
    std::vector<std::vector<bool>> seen(h, std::vector<bool>(w));
    std::vector<Component> out;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            if (!ink[y][x] || seen[y][x]) continue;
            Component c{{}, x, x, y, y};
            std::vector<std::pair<std::int32_t, std::int32_t>> stack{{x, y}};
            seen[y][x] = true;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                c.pixels.insert({px, py});
                c.xmin = std::min(c.xmin, px), c.xmax = std::max(c.xmax, px);
                c.ymin = std::min(c.ymin, py), c.ymax = std::max(c.ymax, py);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const std::int32_t nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !ink[ny][nx] || seen[ny][nx])
                            continue;
                        seen[ny][nx] = true;
                        stack.push_back({nx, ny});
                    }
            }
            out.push_back(c);
        }
    return out;
}

TEST_F(Grabber, AgreesWithFloodFillOnRandomBitmaps) {
    std::mt19937 random(99);
    for (std::int32_t trial = 0; trial < 20; ++trial) {
        const std::int32_t w = 40 + trial * 3, h = 30 + trial;
        std::vector<std::vector<bool>> ink(h, std::vector<bool>(w));
        PicturePtr p = MakePicture(h, w);
        const std::uint32_t density = 30 + trial * 2;
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                if (random() % 100 < density) {
                    ink[y][x] = true;
                    kx::PutRowSpanTPicture(p.get(), y, x, x, 1);
                }
        const std::vector<Component> expected = FloodFill(ink);
        VrObjectList* list = vrGrabObjectsFromPicture(p.get());
        ASSERT_NE(list, nullptr);
        std::vector<Component> got;
        for (const VrObject* o = list->objects; o; o = o->next) {
            got.push_back({ObjectPixels(o), o->xmin, o->xmax, o->ymin, o->ymax});
            EXPECT_EQ(o->pixelCount, static_cast<std::int32_t>(got.back().pixels.size()));
        }
        EXPECT_EQ(list->objectCount, static_cast<std::int32_t>(expected.size()));
        auto key = [](const Component& c) { return *c.pixels.begin(); };
        std::sort(got.begin(), got.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
        std::vector<Component> want = expected;
        std::sort(want.begin(), want.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
        ASSERT_EQ(got.size(), want.size()) << "trial " << trial;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].pixels, want[k].pixels) << "trial " << trial;
            EXPECT_EQ(got[k].xmin, want[k].xmin);
            EXPECT_EQ(got[k].xmax, want[k].xmax);
            EXPECT_EQ(got[k].ymin, want[k].ymin);
            EXPECT_EQ(got[k].ymax, want[k].ymax);
        }
        vrFreeVrObjectList(list);
    }
}

TEST_F(Grabber, MergeKeepsEveryPixel) {
    // The run above that joins two objects must follow the survivor, or the run after it joins a
    // freed object.
    PicturePtr p = Picture({"#.###", "###.#"});
    VrObjectList* list = vrGrabObjectsFromPicture(p.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectCount, 1);
    EXPECT_EQ(list->objects->pixelCount, 8);
    EXPECT_EQ(ObjectPixels(list->objects).size(), 8u);
    vrFreeVrObjectList(list);
}

TEST_F(Grabber, ConnectivityCases) {
    struct Case {
        std::vector<std::string> rows;
        std::int32_t objects;
    };
    const Case cases[] = {
        {{"##########..", "..........##"}, 1},    // corner contact
        {{"##########...", "...........##"}, 2},  // a column apart
        {{"####", "....", "####"}, 2},            // an empty row between
        {{"#...#", "#...#", "#####"}, 1},         // U: arms merge at the bar
    };
    for (const Case& c : cases) {
        PicturePtr p = Picture(c.rows);
        VrObjectList* list = vrGrabObjectsFromPicture(p.get());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->objectCount, c.objects) << c.rows[0];
        vrFreeVrObjectList(list);
    }
}

TEST_F(Grabber, ForkStartsASecondStrand) {
    PicturePtr p = Picture({"..#..", ".#.#.", "#...#"});
    VrObjectList* list = vrGrabObjectsFromPicture(p.get());
    ASSERT_NE(list, nullptr);
    std::int32_t strands = 0;
    for (const VrStrand* s = list->objects->firstStrand; s; s = s->next) ++strands;
    EXPECT_EQ(strands, 2);
    vrFreeVrObjectList(list);
}

TEST_F(Grabber, EmptyPictureHasNoObjects) {
    PicturePtr p = MakePicture(50, 50);
    EXPECT_EQ(vrGrabObjectsFromPicture(p.get()), nullptr);
}

TEST_F(Grabber, WidePictureGrabsOneLongObject) {
    PicturePtr p = MakePicture(40, 20000);
    for (std::uint32_t row = 10; row < 14; ++row) kx::PutRowSpanTPicture(p.get(), row, 5, 19994, 1);
    VrObjectList* list = vrGrabObjectsFromPicture(p.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectCount, 1);
    EXPECT_EQ(list->objects->pixelCount, 4 * 19990);
    vrFreeVrObjectList(list);
}

TEST_F(Grabber, InkBeyondSixteenBitsFailsTheRun) {
    PicturePtr p = MakePicture(8, 65600);
    kx::PutRowSpanTPicture(p.get(), 3, 65530, 65540, 1);
    try {
        vrGrabObjectsFromPicture(p.get());
        FAIL() << "no error";
    } catch (const kx::ToolkitFatalError& e) {
        EXPECT_EQ(e.Code(), kx::log_code::kInternal);
    }
}

const std::int32_t* g_row = nullptr;
const std::int32_t* OneRow() {
    const std::int32_t* row = g_row;
    g_row = nullptr;
    return row;
}

TEST_F(Grabber, IllegalRowsAreReported) {
    // A negative start, a bad end pair, and a run that ends before it starts.
    const std::int32_t negative[] = {-3, 4, -1, -1};
    const std::int32_t badEnd[] = {2, 4, -1, 7};
    const std::int32_t reversed[] = {5, 3, -1, -1};
    for (const std::int32_t* row : {negative, badEnd, reversed}) {
        g_row = row;
        try {
            VrObjectGrabber(OneRow, 0, 0, 10, 0, 200);
            ADD_FAILURE() << "no error for " << row[0] << "," << row[1];
        } catch (const kx::ToolkitFatalError& e) {
            EXPECT_EQ(e.Code(), kx::log_code::kIllegalRaster);
        }
    }
}

TEST_F(Grabber, SearchSortsBySize) {
    // A 4 x 4 speck, a 5 x 30 text-sized bar, a 33 x 10 block, and a 3-pixel dot.
    PicturePtr p = MakePicture(100, 200);
    for (std::uint32_t y = 0; y < 4; ++y) kx::PutRowSpanTPicture(p.get(), y, 0, 3, 1);
    for (std::uint32_t y = 10; y < 40; ++y) kx::PutRowSpanTPicture(p.get(), y, 10, 14, 1);
    for (std::uint32_t y = 50; y < 60; ++y) kx::PutRowSpanTPicture(p.get(), y, 50, 82, 1);
    kx::PutRowSpanTPicture(p.get(), 90, 100, 102, 1);
    struct Case {
        std::uint16_t option;
        std::int32_t kept, small, smallObjects, setAside;
    };
    for (const Case& c :
         {Case{text_option::kVectorise, 1, 1, 1, 0}, Case{text_option::kSetAside, 1, 1, 0, 1},
          Case{text_option::kDrop, 1, 0, 0, 0}}) {
        VrRecogParam* param = vrCreateVrRecogParam(kVrCadType);
        param->textOption = c.option;
        VrSearchResult* r = vrObjectSearch(vrGrabObjectsFromPicture(p.get()), param);
        EXPECT_EQ(r->kept->objectCount, c.kept);
        EXPECT_EQ(r->kept->objects->xmax - r->kept->objects->xmin + 1, 33);
        EXPECT_EQ(r->small->objectCount, c.small) << c.option;
        std::int32_t n = 0, s = 0;
        for (VrObject* o = r->small->objects; o; o = o->next) ++n;
        for (VrObject* o = r->small->setAside; o; o = o->next) ++s;
        EXPECT_EQ(n, c.smallObjects);
        EXPECT_EQ(s, c.setAside);
        vrFreeSearchResult(r);
        vrFreeVrRecogParam(param);
    }
}

}  // namespace
}  // namespace zun::cr2vlib::test
