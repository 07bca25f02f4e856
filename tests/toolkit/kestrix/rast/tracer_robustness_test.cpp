// Random pages and random picks: every tracer ends, stays inside its pictures (the sanitizer
// build watches), leaves the source alone and selects only source pixels.
#include <gtest/gtest.h>

#include <random>

#include "toolkit/kestrix/geometry/circles.h"
#include "toolkit/kestrix/geometry/lines.h"
#include "toolkit/kestrix/rast/circle_select.h"
#include "toolkit/kestrix/rast/line_select.h"
#include "toolkit/kestrix/rast/picture_text.h"
#include "toolkit/kestrix/rast/segment_select.h"

namespace zun::kestrix {
namespace {

using test::Bytes;
using test::Owned;

bool Within(const std::vector<unsigned char>& part, const std::vector<unsigned char>& whole) {
    for (std::size_t i = 0; i < part.size(); ++i)
        if (part[i] && !whole[i]) return false;
    return true;
}

TEST(TracerRobustness, RandomPagesAndPicks) {
    std::mt19937 random(11);
    for (int page = 0; page < 30; ++page) {
        const int h = 97 + static_cast<int>(random() % 200),
                  w = 64 + static_cast<int>(random() % 260);
        Owned p(test::BlankPicture(h, w));
        for (int k = 0; k < 25; ++k) {
            const int x0 = random() % w, y0 = random() % h, x1 = random() % w, y1 = random() % h;
            DrawFatLineTPicture(p.get(), x0, y0, x1, y1, 1 + random() % 6, 1);
        }
        for (int k = 0; k < 4; ++k)
            DrawCircleTPicture(p.get(), random() % w, random() % h, 5 + random() % 80,
                               1 + random() % 4, 1);
        for (int k = 0; k < 300; ++k) test::SetBlack(p.get(), random() % w, random() % h);
        const auto before = Bytes(p.get());
        for (int pick = 0; pick < 15; ++pick) {
            Owned sel(test::BlankPicture(h, w));
            int32_t a[4], c[3];
            int16_t width;
            const int x0 = random() % w, y0 = random() % h, x1 = random() % w, y1 = random() % h;
            switch (pick % 4) {
                case 0:
                    SelectLineTPicture(p.get(), sel.get(), x0, y0, x1, y1, 0, pick % 2, 0, &a[0],
                                       &a[1], &a[2], &a[3], &width);
                    break;
                case 1:
                    SelectCircleTPicture(p.get(), sel.get(), x0, y0, 2 + random() % 90, pick % 2, 0,
                                         &c[0], &c[1], &c[2], &width);
                    break;
                case 2: {
                    IntPoint s, m, e;
                    SelectArcTPicture(
                        p.get(), sel.get(), {x0, y0}, {x1, y1},
                        {static_cast<int32_t>(random() % w), static_cast<int32_t>(random() % h)}, 0,
                        pick % 2, 0, &s, &m, &e, &width);
                    break;
                }
                default:
                    SelectSegmentTPicture(p.get(), sel.get(), {0, 0, w - 1, h}, x0, y0);
                    break;
            }
            ASSERT_EQ(Bytes(p.get()), before) << "page " << page << " pick " << pick;
            ASSERT_TRUE(Within(Bytes(sel.get()), before)) << "page " << page << " pick " << pick;
        }
    }
}

}  // namespace
}  // namespace zun::kestrix
