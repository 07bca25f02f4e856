// The CAD run end to end: shapes of known geometry through every stage to the output callback,
// its progress values, its statuses, and the trap that turns failures into statuses.
#include <csignal>
#include <map>
#include <set>

#include "platform/os/private_heap.h"
#include "r2v_test_support.h"
#include "toolkit/r2vtool/r2v_output.h"
#include "toolkit/r2vtool/r2v_runs.h"

namespace zun::r2vtool::test {
namespace {

std::int32_t Cad(const kx::TPicture* p, std::int32_t promote = 0, std::int32_t alignmentFlag = 0,
                 std::int16_t alignmentWidth = 0, const gPolygon* angles = nullptr,
                 std::int32_t composedSegments = 1, std::int32_t rectifyFlag = 0) {
    Collected().clear();
    return r2vCadVectorize(p, 10.0, 0, 10.0, 0, composedSegments, promote, Collect, angles, 0,
                           rectifyFlag, alignmentFlag, alignmentWidth);
}

std::vector<int> progress;
int RecordProgress(int percent) {
    progress.push_back(percent);
    return 0;
}

double Distance(double ax, double ay, double bx, double by) {
    return std::hypot(ax - bx, ay - by);
}

using RunTestCad = RunTest;

TEST_F(RunTestCad, BlankPictureGivesNoResultAndNoOutput) {
    PicturePtr p = MakePicture(200, 200);
    EXPECT_EQ(Cad(p.get()), run_result::kNoResult);
    EXPECT_TRUE(Collected().empty());
}

// A rectangle, a circle of radius 150 and a quarter arc of radius 200, 5-pixel strokes at 300 dpi.
TEST_F(RunTestCad, RectangleCircleAndArcComeBackAsTheirEntities) {
    PicturePtr p = MakePicture(1000, 1400);
    Stroke(p.get(), 100, 100, 500, 100, 5);
    Stroke(p.get(), 500, 100, 500, 400, 5);
    Stroke(p.get(), 500, 400, 100, 400, 5);
    Stroke(p.get(), 100, 400, 100, 100, 5);
    Ring(p.get(), 800, 300, 150, 5);
    // The quarter from straight right of the centre to straight below it.
    Ring(p.get(), 900, 600, 200, 5, 0.0, M_PI / 2);
    progress.clear();
    r2vSetProgressCallback(RecordProgress);
    ASSERT_EQ(Cad(p.get()), run_result::kDone);
    r2vSetProgressCallback(nullptr);

    const auto lines = OfType(output_type::kLine);
    const auto circles = OfType(output_type::kCircle);
    const auto arcs = OfType(output_type::kArc);
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_EQ(circles.size(), 1u);
    ASSERT_EQ(arcs.size(), 1u);
    // Corners: every end point is shared by exactly two lines, exactly.
    std::map<std::pair<double, double>, int> ends;
    for (const Output& l : lines) {
        ++ends[{l.values[0], l.values[1]}];
        ++ends[{l.values[2], l.values[3]}];
    }
    ASSERT_EQ(ends.size(), 4u);
    const double corners[4][2] = {{100, 100}, {500, 100}, {500, 400}, {100, 400}};
    for (const auto& [point, count] : ends) {
        EXPECT_EQ(count, 2);
        double nearest = 1e9;
        for (const auto& c : corners)
            nearest = std::min(nearest, Distance(point.first, point.second, c[0], c[1]));
        EXPECT_LT(nearest, 2.0) << point.first << "," << point.second;
    }
    const Output& c = circles[0];
    EXPECT_LT(Distance(c.values[0], c.values[1], 800, 300), 2.0);
    EXPECT_NEAR(c.values[2], 150, 2.0);
    const Output& a = arcs[0];
    EXPECT_LT(Distance(a.values[0], a.values[1], 900, 600), 2.0);
    EXPECT_NEAR(a.values[2], 200, 2.0);
    // The arc's middle lies on the drawn side: half way between its ends round the centre.
    const double mid = (std::atan2(a.values[4] - a.values[1], a.values[3] - a.values[0]) +
                        std::atan2(a.values[6] - a.values[1], a.values[5] - a.values[0])) /
                       2;
    EXPECT_NEAR(mid, M_PI / 4, 0.05);

    // Progress rises to 90 during recognition, then the stages report their fixed values.
    ASSERT_GE(progress.size(), 7u);
    const std::vector<int> tail(progress.end() - 7, progress.end());
    EXPECT_EQ(tail, (std::vector<int>{91, 93, 94, 95, 97, 99, 100}));
    for (std::size_t i = 0; i + 7 < progress.size(); ++i) {
        EXPECT_LE(progress[i], 90);
        if (i > 0) {
            EXPECT_GT(progress[i], progress[i - 1]);
        }
    }
}

TEST_F(RunTestCad, WidthsAreTruncatedFifths) {
    EXPECT_EQ(r2vOutputWidth(7), 1433);
    EXPECT_EQ(r2vOutputWidth(5), 1024);
    EXPECT_EQ(r2vOutputWidth(0), 0);
}

// Ten dashes of 40 pixels with 12-pixel gaps on one line.
PicturePtr Dashes() {
    PicturePtr p = MakePicture(200, 700);
    for (int i = 0; i < 10; ++i) Stroke(p.get(), 50 + 52 * i, 100, 90 + 52 * i, 100, 5);
    return p;
}

TEST_F(RunTestCad, DashesAreLinesOrOneAlignmentOrALinestyle) {
    PicturePtr p = Dashes();
    ASSERT_EQ(Cad(p.get()), run_result::kDone);
    EXPECT_EQ(OfType(output_type::kLine).size(), 10u);

    ASSERT_EQ(Cad(p.get(), 1, 0, 26), run_result::kDone);
    EXPECT_EQ(OfType(output_type::kLine).size(), 1u);
    EXPECT_EQ(Collected().size(), 1u);

    ASSERT_EQ(Cad(p.get(), 1, 1, 26), run_result::kDone);
    const auto styled = OfType(output_type::kLine + output_type::kLinestyle);
    ASSERT_EQ(styled.size(), 1u);
    EXPECT_EQ(Collected().size(), 1u);
    EXPECT_NEAR(std::min(styled[0].values[0], styled[0].values[2]), 50, 3);
    EXPECT_NEAR(std::max(styled[0].values[0], styled[0].values[2]), 558, 3);
}

// A solid stretch, five dashes and another solid stretch in line: the alignment is cut into a
// solid piece, a dashed piece and a solid piece, and is itself not output.
TEST_F(RunTestCad, PartlyDashedAlignmentIsCutIntoSolidAndDashedPieces) {
    PicturePtr p = MakePicture(200, 900);
    Stroke(p.get(), 50, 100, 250, 100, 5);
    for (int i = 0; i < 5; ++i) Stroke(p.get(), 262 + 52 * i, 100, 302 + 52 * i, 100, 5);
    Stroke(p.get(), 522, 100, 722, 100, 5);
    ASSERT_EQ(Cad(p.get(), 1, 1, 26), run_result::kDone);
    const auto solid = OfType(output_type::kLine);
    const auto dashed = OfType(output_type::kLine + output_type::kLinestyle);
    EXPECT_EQ(solid.size(), 2u);
    ASSERT_EQ(dashed.size(), 1u);
    EXPECT_EQ(Collected().size(), 3u);
    const double a = std::min(dashed[0].values[0], dashed[0].values[2]);
    const double b = std::max(dashed[0].values[0], dashed[0].values[2]);
    EXPECT_LT(a, 262) << "the dashed piece starts before the first dash";
    EXPECT_GT(b, 510) << "and ends after the last";
    EXPECT_GT(a, 150);
    EXPECT_LT(b, 620);
}

// A 600-pixel line sloping half a degree.
TEST_F(RunTestCad, OrthogonalModeLevelsANearlyLevelLine) {
    const double slope = std::tan(0.5 * M_PI / 180);
    for (bool vertical : {false, true}) {
        PicturePtr p = vertical ? MakePicture(800, 300) : MakePicture(300, 800);
        if (vertical) {
            Stroke(p.get(), 100, 100, 100 + 600 * slope, 700, 5);
        } else {
            Stroke(p.get(), 100, 100, 700, 100 + 600 * slope, 5);
        }
        gPoint pairs[4] = {{0, 0}, {0, 0}, {0, 0}, {M_PI / 2, 0}};
        const gPolygon orthogonal{4, kGeometryOpen, pairs};
        ASSERT_EQ(Cad(p.get(), 0, 0, 0, &orthogonal), run_result::kDone);
        auto lines = OfType(output_type::kLine);
        ASSERT_EQ(lines.size(), 1u);
        const std::size_t across = vertical ? 0 : 1;
        EXPECT_NEAR(lines[0].values[across], lines[0].values[across + 2], 1.0 / 1024) << vertical;

        const gPolygon none{};
        ASSERT_EQ(Cad(p.get(), 0, 0, 0, &none), run_result::kDone);
        lines = OfType(output_type::kLine);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(std::fabs(lines[0].values[across] - lines[0].values[across + 2]), 600 * slope,
                    1.5)
            << vertical;
    }
}

// Four long lines drawn as a "#": as pieces, they meet exactly at the four crossings; as composed
// records, they are the four lines.
TEST_F(RunTestCad, HashGivesTwelvePiecesOrFourComposedLines) {
    PicturePtr p = MakePicture(700, 700);
    for (double v : {250.0, 450.0}) {
        Stroke(p.get(), 100, v, 600, v, 5);
        Stroke(p.get(), v, 100, v, 600, 5);
    }
    ASSERT_EQ(Cad(p.get(), 0, 0, 0, nullptr, 0), run_result::kDone);
    const auto pieces = OfType(output_type::kLine);
    EXPECT_EQ(pieces.size(), 12u);
    std::map<std::pair<double, double>, int> ends;
    for (const Output& l : pieces) {
        ++ends[{l.values[0], l.values[1]}];
        ++ends[{l.values[2], l.values[3]}];
    }
    int crossings = 0;
    for (const auto& [point, count] : ends) crossings += count == 4;
    EXPECT_EQ(crossings, 4) << "pieces meet exactly at the crossings";

    for (std::int32_t promote : {0, 1}) {
        ASSERT_EQ(Cad(p.get(), promote), run_result::kDone);
        EXPECT_EQ(OfType(output_type::kLine).size(), 4u) << promote;
    }
}

// Parallel strokes at 45 degrees, 20 pixels apart, with a hatch direction in the angle list.
TEST_F(RunTestCad, HatchingAtATypedAngleGivesHatchLines) {
    PicturePtr p = MakePicture(600, 600);
    for (int i = 0; i < 6; ++i) {
        const double o = 20 * std::sqrt(2.0) * i;
        Stroke(p.get(), 100 + o, 400, 300 + o, 200, 3);
    }
    gPoint pairs[2] = {{-1, 0}, {M_PI / 4, 0}};
    const gPolygon hatch{2, kGeometryOpen, pairs};
    ASSERT_EQ(Cad(p.get(), 0, 0, 0, &hatch, 1, 1), run_result::kDone);
    EXPECT_EQ(OfType(output_type::kLine + output_type::kHatch).size(), 6u);
    ASSERT_EQ(Cad(p.get(), 0, 0, 0, &hatch, 1, 0), run_result::kDone);
    EXPECT_EQ(OfType(output_type::kLine).size(), 6u) << "only when asked for";
}

// Seeded random drawings with noise and hairlines, every option: the run succeeds and a second
// run gives the same output.
TEST_F(RunTestCad, RandomDrawingsWithNoiseRunCleanlyAndRepeatably) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        std::uint32_t state = seed * 2654435761u;
        const auto next = [&state](double lo, double hi) {
            state = state * 1664525u + 1013904223u;
            return lo + (hi - lo) * (state >> 8) / double(1u << 24);
        };
        PicturePtr p = MakePicture(600, 600);
        for (int i = 0; i < 12; ++i)
            Stroke(p.get(), next(20, 580), next(20, 580), next(20, 580), next(20, 580),
                   i % 4 == 0 ? 1 : next(2, 7));
        for (int i = 0; i < 4; ++i)
            Ring(p.get(), next(150, 450), next(150, 450), next(20, 120), next(2, 6), next(-3, 0),
                 next(0, 3));
        for (int i = 0; i < 300; ++i) SetPixel(p.get(), int(next(0, 600)), int(next(0, 600)));
        FillTriangle(p.get(), 300, 290, 300, 310, 350, 300);
        gPoint pairs[4] = {{0, 0}, {0, 0}, {-1, 0}, {M_PI / 2, 0}};
        const gPolygon angles{4, kGeometryOpen, pairs};
        for (std::int32_t options = 0; options < 16; ++options) {
            const std::int32_t promote = options & 1, flag = (options >> 1) & 1;
            const std::int32_t composed = (options >> 2) & 1, rectify = (options >> 3) & 1;
            const auto run = [&] {
                Collected().clear();
                const std::int32_t status = r2vCadVectorize(
                    p.get(), 10.0, options & 1, 10.0, 0, composed, promote, Collect,
                    rectify ? &angles : nullptr, 1, rectify, flag, promote ? 26 : 0);
                EXPECT_EQ(status, run_result::kDone) << seed << " options " << options;
                return Collected();
            };
            const auto first = run();
            const auto second = run();
            ASSERT_EQ(first.size(), second.size()) << seed << " options " << options;
            for (std::size_t i = 0; i < first.size(); ++i) {
                EXPECT_EQ(first[i].type, second[i].type);
                EXPECT_EQ(first[i].values, second[i].values);
            }
            EXPECT_FALSE(first.empty());
        }
    }
}

// Distance from a point to what a run handed out (lines, arcs, circles; pixels).
double DistanceToOutput(double x, double y, const Output& o) {
    const auto& v = o.values;
    switch (o.type & 0xf) {
        case output_type::kLine: {
            const double dx = v[2] - v[0], dy = v[3] - v[1], len2 = dx * dx + dy * dy;
            const double t =
                len2 > 0 ? std::clamp(((x - v[0]) * dx + (y - v[1]) * dy) / len2, 0.0, 1.0) : 0;
            return Distance(x, y, v[0] + t * dx, v[1] + t * dy);
        }
        case output_type::kCircle:
            return std::fabs(Distance(x, y, v[0], v[1]) - v[2]);
        case output_type::kArc: {
            // Records run from start to end with decreasing angle.
            const double a = std::atan2(y - v[1], x - v[0]);
            const double from = std::atan2(v[6] - v[1], v[5] - v[0]);
            const double sweep =
                std::fmod(std::atan2(v[4] - v[1], v[3] - v[0]) - from + 4 * M_PI, 2 * M_PI);
            if (std::fmod(a - from + 4 * M_PI, 2 * M_PI) <= sweep)
                return std::fabs(Distance(x, y, v[0], v[1]) - v[2]);
            return std::min(Distance(x, y, v[3], v[4]), Distance(x, y, v[5], v[6]));
        }
        default:
            return 1e9;
    }
}

// The point at the fraction t along what a run handed out (end to start for an arc, whose sweep
// runs the other way).
std::pair<double, double> PointOf(const Output& o, double t) {
    const auto& v = o.values;
    if ((o.type & 0xf) == output_type::kLine)
        return {v[0] + t * (v[2] - v[0]), v[1] + t * (v[3] - v[1])};
    double from = 0, sweep = 2 * M_PI;
    if ((o.type & 0xf) == output_type::kArc) {
        from = std::atan2(v[6] - v[1], v[5] - v[0]);
        sweep = std::fmod(std::atan2(v[4] - v[1], v[3] - v[0]) - from + 4 * M_PI, 2 * M_PI);
    }
    const double a = from + t * sweep;
    return {v[0] + v[2] * std::cos(a), v[1] + v[2] * std::sin(a)};
}

// Seeded random clean drawings: the vectors lie on the ink (every sampled point within 3 pixels
// of it) and cover it (95 per cent of the ink within half a stroke and 2 pixels of a vector).
TEST_F(RunTestCad, VectorsCoverTheInkOfCleanDrawingsAndAddNone) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        std::uint32_t state = seed * 2246822519u;
        const auto next = [&state](double lo, double hi) {
            state = state * 1664525u + 1013904223u;
            return lo + (hi - lo) * (state >> 8) / double(1u << 24);
        };
        PicturePtr p = MakePicture(700, 700);
        for (int i = 0; i < 6; ++i) {
            const double x = next(80, 620), y = next(80, 620), a = next(0, M_PI);
            const double l = next(100, 250);
            Stroke(p.get(), std::clamp(x - l * std::cos(a), 30.0, 670.0),
                   std::clamp(y - l * std::sin(a), 30.0, 670.0),
                   std::clamp(x + l * std::cos(a), 30.0, 670.0),
                   std::clamp(y + l * std::sin(a), 30.0, 670.0), 5);
        }
        Ring(p.get(), next(200, 500), next(200, 500), next(60, 150), 5);
        ASSERT_EQ(Cad(p.get(), 1), run_result::kDone);
        const std::vector<Output> out = Collected();
        ASSERT_FALSE(out.empty());
        std::vector<std::pair<int, int>> ink;
        for (int y = 0; y < 700; ++y)
            for (int x = 0; x < 700; ++x)
                if (!kx::PixelIsWhiteTPicture(p.get(), x, y)) ink.push_back({x, y});
        std::size_t covered = 0;
        for (const auto& [x, y] : ink) {
            double d = 1e9;
            for (const Output& o : out) d = std::min(d, DistanceToOutput(x, y, o));
            covered += d <= 2.5 + 2;
        }
        EXPECT_GE(double(covered) / ink.size(), 0.95) << "seed " << seed;
        std::set<std::pair<int, int>> inkSet(ink.begin(), ink.end());
        const auto nearInk = [&](double x, double y) {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (dx * dx + dy * dy <= 9 &&
                        inkSet.count({int(std::lround(x)) + dx, int(std::lround(y)) + dy}))
                        return true;
            return false;
        };
        for (const Output& o : out)
            for (double t = 0; t <= 1; t += 0.01) {
                const auto [x, y] = PointOf(o, t);
                EXPECT_TRUE(nearInk(x, y)) << "seed " << seed << " at " << x << "," << y;
            }
    }
}

// ---- The trap ----

std::int32_t failCode = 0;
int FailInProgress(int percent) {
    if (percent == 93) {
        if (failCode == 0)
            std::raise(SIGTERM);
        else
            kx::ErrLog("test", 1, 6, failCode, "injected failure", nullptr, 0);
    }
    return 0;
}

bool previousHandlerCalled = false;
void PreviousHandler(std::int32_t, const char*, const void*, std::size_t) {
    previousHandlerCalled = true;
}
void HostSignalHandler(int) {}

TEST_F(RunTestCad, InjectedFailuresAreTrappedAndTheHandlersAreAsBefore) {
    PicturePtr p = MakePicture(300, 300);
    Stroke(p.get(), 50, 50, 250, 50, 5);
    const kx::ErrLogHandler before = kx::SetErrLogHandler(PreviousHandler);
    struct sigaction host {};
    host.sa_handler = HostSignalHandler;
    sigemptyset(&host.sa_mask);
    struct sigaction saved[2];
    sigaction(SIGTERM, &host, &saved[0]);
    sigaction(SIGINT, &host, &saved[1]);
    r2vSetProgressCallback(FailInProgress);
    const struct {
        std::int32_t code;
        std::int32_t status;
    } cases[] = {{kx::log_code::kInternal, run_result::kTrapped},
                 {kx::log_code::kOutOfMemory, run_result::kOutOfMemory},
                 {0, run_result::kTrapped}};
    for (const auto& c : cases) {
        failCode = c.code;
        EXPECT_EQ(Cad(p.get()), c.status) << c.code;
        struct sigaction now {};
        for (int signal : {SIGTERM, SIGINT}) {
            sigaction(signal, nullptr, &now);
            EXPECT_EQ(now.sa_handler, HostSignalHandler) << signal;
        }
        EXPECT_EQ(kx::SetErrLogHandler(PreviousHandler), PreviousHandler);
    }
    EXPECT_FALSE(previousHandlerCalled) << "the run's own handler took the failures";
    r2vSetProgressCallback(nullptr);
    EXPECT_EQ(Cad(p.get()), run_result::kDone) << "the next run works";
    EXPECT_EQ(OfType(output_type::kLine).size(), 1u);
    sigaction(SIGTERM, &saved[0], nullptr);
    sigaction(SIGINT, &saved[1], nullptr);
    kx::SetErrLogHandler(before);
}

// Memory running out at any allocation of a run - the parameters first of all - gives 27, never
// an end of the process, and the next run works.
TEST_F(RunTestCad, MemoryFailureAnywhereGivesTwentySeven) {
    PicturePtr p = MakePicture(300, 300);
    Stroke(p.get(), 50, 50, 250, 50, 5);
    Ring(p.get(), 150, 170, 60, 5);
    const std::uint64_t before = zun::os::HeapAllocationCount();
    ASSERT_EQ(Cad(p.get()), run_result::kDone);
    const std::uint64_t allocations = zun::os::HeapAllocationCount() - before;
    ASSERT_GT(allocations, 10u);
    for (std::uint64_t n :
         {std::uint64_t{1}, std::uint64_t{2}, allocations / 3, allocations / 2, allocations - 1}) {
        zun::os::FailNthHeapAllocation(n);
        EXPECT_EQ(Cad(p.get()), run_result::kOutOfMemory) << n << " of " << allocations;
        zun::os::FailNthHeapAllocation(0);
        EXPECT_EQ(Cad(p.get()), run_result::kDone) << "after failing at " << n;
    }
}

TEST_F(RunTestCad, InkBeyondTheRecordRangeIsRefused) {
    PicturePtr p = MakePicture(64, 66000);
    Stroke(p.get(), 65600, 20, 65900, 20, 5);
    EXPECT_EQ(Cad(p.get()), run_result::kTrapped);
    EXPECT_TRUE(Collected().empty());
    PicturePtr within = MakePicture(64, 66000);
    Stroke(within.get(), 100, 20, 400, 20, 5);
    EXPECT_EQ(Cad(within.get()), run_result::kDone) << "a wide picture with ink in range works";
}

}  // namespace
}  // namespace zun::r2vtool::test
