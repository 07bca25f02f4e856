// The skew estimate and the rotation, on synthetic pages whose rows lie on lines of known slope.
#include "toolkit/cleantool/deskew.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/os/private_heap.h"
#include "toolkit/cleantool/page_fixtures.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cleantool {
namespace {

using namespace testing;

struct SkewCase {
    double degrees;
    bool vertical;
};

class SkewOfTextPage : public ::testing::TestWithParam<SkewCase> {};

TEST_P(SkewOfTextPage, IsFoundAndStraightened) {
    TextPage t;
    t.slope = std::tan(GetParam().degrees * M_PI / 180.0);
    t.vertical = GetParam().vertical;
    TPicture* page = DrawTextPage(t);
    double angle = 0.0;
    TPicture* straight = Deskew(page, &angle);
    ASSERT_NE(straight, nullptr);
    EXPECT_NEAR(angle, std::atan(t.slope), 0.005);
    double again = 1.0;
    TPicture* same = Deskew(straight, &again);
    EXPECT_NEAR(again, 0.0, 0.0015);
    kestrix::FreeTPicture(same);
}

INSTANTIATE_TEST_SUITE_P(Angles, SkewOfTextPage,
                         ::testing::Values(SkewCase{2.0, false}, SkewCase{-2.0, false},
                                           SkewCase{0.5, false}, SkewCase{2.0, true},
                                           SkewCase{-1.0, true}));

TEST(Deskew, AFourteenInchPageIsTurnedAsWell) {
    TextPage t;
    t.width = 1700;
    t.height = 2800;  // 14 inches at 200 dpi
    t.dpi = 200;
    t.glyphW = 12, t.glyphH = 18, t.lineStep = 46, t.margin = 150;
    t.slope = std::tan(-1.5 * M_PI / 180.0);
    TPicture* page = DrawTextPage(t);
    double angle = 0.0;
    TPicture* straight = Deskew(page, &angle);
    ASSERT_NE(straight, nullptr);
    EXPECT_NEAR(angle, std::atan(t.slope), 0.005);
    EXPECT_EQ(straight->width, 1700u);
    double again = 1.0;
    straight = Deskew(straight, &again);
    EXPECT_NEAR(again, 0.0, 0.0015);
    kestrix::FreeTPicture(straight);
}

TEST(Deskew, ABlankPageIsUntouched) {
    TPicture* page = Blank(850, 1100, 100);
    double angle = 1.0;
    EXPECT_EQ(Deskew(page, &angle), page);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(Deskew(nullptr, &angle), nullptr);
    kestrix::FreeTPicture(page);
}

// The rotation samples the nearest source pixel of each pixel of the page. A square page of a
// width that ends inside a word, turned by nothing and by a quarter, shows every pixel where the
// turn puts it, the partly used last word of each row included.
TEST(Deskew, TheRotationPutsEveryPixelWhereTheTurnTakesIt) {
    constexpr int32_t kSide = 45;  // a word and 13 pixels
    TPicture* page = Blank(kSide, kSide, 200);
    uint32_t seed = 11;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 3 == 0) Fill(page, x, y, x, y);
        }
    Fill(page, kSide - 1, 0, kSide - 1, kSide - 1);  // the last column, all ink
    const int32_t c = kSide / 2;
    struct Turn {
        double angle;
        int32_t (*sourceX)(int32_t x, int32_t y, int32_t c);
        int32_t (*sourceY)(int32_t x, int32_t y, int32_t c);
    };
    const Turn turns[] = {
        {0.0, [](int32_t x, int32_t, int32_t) { return x; },
         [](int32_t, int32_t y, int32_t) { return y; }},
        {M_PI / 2, [](int32_t, int32_t y, int32_t c) { return 2 * c - y; },
         [](int32_t x, int32_t, int32_t) { return x; }},
    };
    for (const Turn& turn : turns) {
        TPicture* rotated = RotateImage(page, turn.angle);
        ASSERT_NE(rotated, nullptr);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                const int32_t sx = turn.sourceX(x, y, c), sy = turn.sourceY(x, y, c);
                const bool inside = sx >= 0 && sx < kSide && sy >= 0 && sy < kSide;
                ASSERT_EQ(Black(rotated, x, y), inside && Black(page, sx, sy))
                    << turn.angle << " at " << x << "," << y;
            }
        kestrix::FreeTPicture(rotated);
    }
    kestrix::FreeTPicture(page);
}

// Each pixel of the turned page takes the source pixel nearest to where the turn takes it back,
// in 1.15 fixed point about the page's centre: at small turns (where a row's source stays on one
// row for long stretches, the cosine rounding to one or just under it), at a turn whose source
// stands still every other step or so, and at turns past a quarter (the cosine not positive).
TEST(Deskew, EveryTurnedPixelTakesItsNearestSourcePixel) {
    constexpr int32_t kWidth = 301, kHeight = 97;  // rows end inside a word
    TPicture* page = Blank(kWidth, kHeight, 200);
    uint32_t seed = 5;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 2 == 0) Fill(page, x, y, x, y);
        }
    constexpr int64_t kOne = 32768;
    const double degrees[] = {0.2, -0.2, 1.0, -1.7, 3.0, 44.0, -60.0, 100.0, 180.0};
    for (const double d : degrees) {
        const double a = d * M_PI / 180.0;
        TPicture* turned = RotateImage(page, a);
        ASSERT_NE(turned, nullptr);
        const int64_t C = static_cast<int64_t>(std::cos(a) * kOne + 0.5);
        const int64_t S = static_cast<int64_t>(std::sin(a) * kOne + 0.5);
        const int64_t cx = kWidth / 2, cy = kHeight / 2;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const int64_t u = cx * kOne + (x - cx) * C - (y - cy) * S;
                const int64_t v = cy * kOne + (y - cy) * C + (x - cx) * S;
                const bool inside = u >= 0 && v >= 0 && u / kOne < kWidth && v / kOne < kHeight;
                const bool ink = inside && Black(page, static_cast<int32_t>(u / kOne),
                                                 static_cast<int32_t>(v / kOne));
                ASSERT_EQ(Black(turned, x, y), ink) << d << " degrees at " << x << "," << y;
            }
        kestrix::FreeTPicture(turned);
    }
    kestrix::FreeTPicture(page);
}

TEST(Deskew, AFailedRotationLeavesThePageAsItWas) {
    TextPage t;
    t.slope = std::tan(2.0 * M_PI / 180.0);
    TPicture* page = DrawTextPage(t);
    const int64_t ink = Ink(page);
    // The rotation goes into a picture of its own: when that fails, the page is as it was.
    const double a = EstimateSkew(page);
    ASSERT_NE(a, 0.0);
    bool failedOnce = false;
    for (uint64_t failAt = 1; failAt < 400 && !failedOnce; failAt += 3) {
        os::FailNthHeapAllocation(failAt);
        TPicture* rotated = RotateImage(page, a);
        os::FailNthHeapAllocation(0);
        if (rotated) {
            kestrix::FreeTPicture(rotated);
            continue;
        }
        failedOnce = true;
    }
    EXPECT_TRUE(failedOnce);
    EXPECT_EQ(Ink(page), ink);
    kestrix::FreeTPicture(page);
}

// A ruled form: long thin lines only, no text, turned by the slope.
TPicture* RuledForm(double slope) {
    TPicture* p = Blank(1700, 2200, 200);
    for (int32_t y = 300; y < 1900; y += 200)
        for (int32_t x = 200; x < 1500; ++x) {
            const int32_t yy = y + static_cast<int32_t>(std::lround((x - 850) * slope));
            Fill(p, x, yy, x, yy + 2);
        }
    return p;
}

TEST(Deskew, RuledLinesAloneGiveTheAngle) {
    for (double degrees : {1.0, -2.0}) {
        TPicture* page = RuledForm(std::tan(degrees * M_PI / 180.0));
        double angle = 0.0;
        TPicture* straight = Deskew(page, &angle);
        ASSERT_NE(straight, nullptr);
        EXPECT_NEAR(angle, degrees * M_PI / 180.0, 0.005) << degrees;
        kestrix::FreeTPicture(straight);
    }
}

// The error log's entries, with a handler that returns.
std::vector<std::string>& LoggedMessages() {
    static std::vector<std::string> messages;
    return messages;
}
void KeepLogEntry(int32_t, const char* message, const void*, std::size_t) {
    LoggedMessages().emplace_back(message ? message : "");
}

// A small page of three long lines turned by `slope`: few enough allocations to fail each one.
TPicture* SmallRuledPage(double slope) {
    TPicture* p = Blank(600, 400, 100);
    for (int32_t y : {100, 200, 300})
        for (int32_t x = 80; x < 520; ++x) {
            const int32_t yy = y + static_cast<int32_t>(std::lround((x - 300) * slope));
            Fill(p, x, yy, x, yy + 2);
        }
    return p;
}

TEST(Deskew, EveryAllocationOfTheEstimateFailedInTurnFailsTheDeskewOrGivesItsAngle) {
    TPicture* page = SmallRuledPage(std::tan(1.0 * M_PI / 180.0));
    const int64_t ink = Ink(page);
    const uint64_t before = os::HeapAllocationCount();
    const double good = EstimateSkew(page);
    const uint64_t allocations = os::HeapAllocationCount() - before;
    ASSERT_NEAR(good, M_PI / 180.0, 0.005);
    ASSERT_EQ(Ink(page), ink);
    // The default handler unwinds from the fatal entry; one that returns must not let the
    // estimate go on short of its data either.
    std::set<std::string> logged;
    for (const kestrix::ErrLogHandler handler : {kestrix::ErrLogDefaultHandler, KeepLogEntry}) {
        const auto previous = kestrix::SetErrLogHandler(handler);
        int32_t failures = 0;
        for (uint64_t failAt = 1; failAt <= allocations; ++failAt) {
            LoggedMessages().clear();
            kestrix::SetErrLogLastCode(0);
            kestrix::ClearToolLastError();
            os::FailNthHeapAllocation(failAt);
            double angle = 1.0;
            TPicture* result = DeskewKeep(page, &angle);
            os::FailNthHeapAllocation(0);
            EXPECT_FALSE(kestrix::OGMMPoolExists()) << failAt;
            if (result) {
                EXPECT_EQ(angle, good) << failAt;
                if (result != page) kestrix::FreeTPicture(result);
                continue;
            }
            ++failures;
            EXPECT_EQ(angle, 0.0) << failAt;
            EXPECT_EQ(kestrix::ErrLogLastCode(), kestrix::log_code::kOutOfMemory) << failAt;
            EXPECT_EQ(kestrix::ToolLastError(), kestrix::tool_error::kFailed) << failAt;
            EXPECT_EQ(Ink(page), ink) << failAt;
            logged.insert(LoggedMessages().begin(), LoggedMessages().end());
        }
        kestrix::SetErrLogHandler(previous);
        EXPECT_GT(failures, 0);
    }
    // The entries name where memory ran out: the levels, the object's list and frame, the run.
    for (const char* entry :
         {"Deskew - Insufficient memory", "VrObjectGrabber - Insufficient memory",
          "scFrameCreator - Insufficient memory", "SkewFromLines - Insufficient memory"})
        EXPECT_EQ(logged.count(entry), 1u) << entry;
    kestrix::FreeTPicture(page);
}

// A plan at 200 dpi turned by `degrees` about the page centre: a border 4 px wide, four long
// lines 3 px wide and, below them, three circles, which the grabber finds last. Without the
// border and the lines only the circles and four lines too short to vote are left.
TPicture* Plan(double degrees, bool withLongLines) {
    const int32_t W = 1700, H = 2200;
    const double cx = W / 2, cy = H / 2;
    const double c = std::cos(degrees * M_PI / 180.0), s = std::sin(degrees * M_PI / 180.0);
    const auto inked = [&](double u, double v) {
        const auto near = [](double a, double b, double half) { return std::fabs(a - b) < half; };
        if (withLongLines) {
            const bool inside = u > 98 && u < 1602 && v > 98 && v < 2102;
            if (inside &&
                (near(u, 100, 2) || near(u, 1600, 2) || near(v, 100, 2) || near(v, 2100, 2)))
                return true;
        }
        for (double y : {400.0, 600.0, 800.0, 1000.0}) {
            const double right = withLongLines ? 1400 : 500;
            if (u >= 300 && u <= right && near(v, y, 1.5)) return true;
        }
        for (double x : {450.0, 850.0, 1250.0})
            if (near(std::hypot(u - x, v - 1700), 120, 1.5)) return true;
        return false;
    };
    TPicture* p = Blank(W, H, 200);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const double u = cx + (x - cx) * c + (y - cy) * s;
            const double v = cy - (x - cx) * s + (y - cy) * c;
            if (inked(u, v)) kestrix::PutRowSpanTPicture(p, y, x, x, 1);
        }
    return p;
}

TEST(Deskew, APlanIsStraightenedByItsLinesWhateverTheGrabberFoundLast) {
    for (double degrees : {0.5, -1.5, 3.0, 5.0}) {
        TPicture* page = Plan(degrees, true);
        double angle = 0.0;
        TPicture* straight = Deskew(page, &angle);
        ASSERT_NE(straight, nullptr);
        EXPECT_NEAR(angle * 180.0 / M_PI, degrees, 0.03) << degrees;
        kestrix::FreeTPicture(straight);
    }
    // Circles and strokes shorter than the voting length turn nothing.
    TPicture* page = Plan(3.0, false);
    const int64_t ink = Ink(page);
    double angle = 1.0;
    EXPECT_EQ(Deskew(page, &angle), page);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(Ink(page), ink);
    kestrix::FreeTPicture(page);
}

}  // namespace
}  // namespace zun::cleantool
