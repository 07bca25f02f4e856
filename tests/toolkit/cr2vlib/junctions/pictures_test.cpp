// Junction processing on drawn pictures taken through the vectoriser: where strokes meet, the
// vectors meet exactly.
#include <map>
#include <random>
#include <set>
#include <utility>

#include "toolkit/cr2vlib/junctions/junction_fixture.h"

namespace zun::cr2vlib::test {
namespace {

class Drawn : public JunctionTest {};

using Point = std::pair<std::int32_t, std::int32_t>;

std::map<Point, std::int32_t> EndCounts(const std::vector<VrRecord*>& lines) {
    std::map<Point, std::int32_t> ends;
    for (const VrRecord* l : lines) ++ends[{l->x1, l->y1}], ++ends[{l->x2, l->y2}];
    return ends;
}

TEST_F(Drawn, RectangleCornersShareTheirEndPoints) {
    PicturePtr p = MakePicture(300, 400);
    Stroke(p.get(), 50, 50, 350, 50, 2);
    Stroke(p.get(), 350, 50, 350, 250, 2);
    Stroke(p.get(), 350, 250, 50, 250, 2);
    Stroke(p.get(), 50, 250, 50, 50, 2);
    ProcessPicture(p.get());
    const auto lines = Unmarked(kVrLine);
    ASSERT_EQ(lines.size(), 4u);
    const auto ends = EndCounts(lines);
    ASSERT_EQ(ends.size(), 4u);
    for (const auto& [point, n] : ends) {
        EXPECT_EQ(n, 2);
        EXPECT_NEAR(point.first / double(kPx), point.first < 200 * kPx ? 50 : 350, 2.0);
        EXPECT_NEAR(point.second / double(kPx), point.second < 150 * kPx ? 50 : 250, 2.0);
    }
    ExpectEndsOnJunctions();
}

TEST_F(Drawn, HashOfFourLinesMeetsExactlyAtTheFourCrossings) {
    PicturePtr p = MakePicture(400, 400);
    Stroke(p.get(), 50, 130, 350, 130, 2);
    Stroke(p.get(), 50, 270, 350, 270, 2);
    Stroke(p.get(), 130, 50, 130, 350, 2);
    Stroke(p.get(), 270, 50, 270, 350, 2);
    ProcessPicture(p.get());
    const auto lines = Unmarked(kVrLine);
    EXPECT_EQ(lines.size(), 12u);
    std::int32_t crossings = 0;
    for (const auto& [point, n] : EndCounts(lines)) {
        if (n == 1) continue;
        EXPECT_EQ(n, 4) << point.first / double(kPx) << "," << point.second / double(kPx);
        ++crossings;
    }
    EXPECT_EQ(crossings, 4);
    ExpectEndsOnJunctions();
}

TEST_F(Drawn, SlantedStrokesMeetAtSharedPoints) {
    // A slanted "#" of 5-pixel strokes, a T and a star of eight spokes.
    PicturePtr p = MakePicture(700, 700);
    Stroke(p.get(), 40, 120, 360, 150, 2);
    Stroke(p.get(), 40, 280, 360, 250, 2);
    Stroke(p.get(), 120, 40, 140, 360, 2);
    Stroke(p.get(), 280, 40, 265, 360, 2);
    Stroke(p.get(), 420, 100, 660, 100, 2);
    Stroke(p.get(), 540, 100, 545, 300, 2);
    for (std::int32_t k = 0; k < 8; ++k) {
        const double t = k * M_PI / 4 + 0.1;
        Stroke(p.get(), 200, 530, 200 + std::lround(120 * std::cos(t)),
               530 + std::lround(120 * std::sin(t)), 2);
    }
    VrDatabaseHandle* db = ProcessPicture(p.get());
    DBG_set_debug_switch(1);
    EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, db), 1);
    for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
    ExpectEndsOnJunctions();
    const auto lines = Unmarked(kVrLine);
    std::map<std::int32_t, std::int32_t> meetings;  // lines meeting at a point -> points
    for (const auto& [point, n] : EndCounts(lines)) ++meetings[n];
    EXPECT_EQ(meetings[4], 4) << "the crossings of the #";
    EXPECT_EQ(meetings[3], 1) << "the T";
    // Eight spokes are too many to guess a centre: each keeps an end and a junction of its own.
    std::int32_t spokeEnds = 0;
    for (const VrRecord* b : All(kVrBlob))
        if (std::hypot(b->centreX / double(kPx) - 200, b->centreY / double(kPx) - 530) < 12) {
            EXPECT_EQ(b->refCount, 1);
            ++spokeEnds;
        }
    EXPECT_EQ(spokeEnds, 8);
}

// Strokes of random width between random points and arcs of random sweep, many crossing.
PicturePtr RandomDrawing(std::uint32_t seed) {
    std::mt19937 random(seed);
    PicturePtr p = MakePicture(400, 400);
    for (int s = 0; s < 12; ++s) {
        const std::int32_t x0 = random() % 360 + 20, y0 = random() % 360 + 20;
        const std::int32_t x1 = random() % 360 + 20, y1 = random() % 360 + 20;
        Stroke(p.get(), x0, y0, x1, y1, random() % 4);
    }
    for (int s = 0; s < 3; ++s) {
        const std::int32_t cx = random() % 300 + 50, cy = random() % 300 + 50;
        const double r = random() % 60 + 20, half = random() % 3 + 1;
        const double from = (random() % 628) / 100.0, sweep = (random() % 628) / 100.0 + 0.5;
        for (double t = from; t < from + sweep; t += 0.2 / r)
            Stroke(p.get(), cx + std::lround(r * std::cos(t)), cy + std::lround(r * std::sin(t)),
                   cx + std::lround(r * std::cos(t)), cy + std::lround(r * std::sin(t)), half);
    }
    return p;
}

TEST_F(Drawn, RandomDrawingsStayConsistentWithEndsOnTheirJunctions) {
    for (std::uint32_t run = 2; run <= 80; ++run) {
        const std::uint32_t seed = run / 2;
        const bool map = run % 2 != 0;
        SetUp();
        PicturePtr p = RandomDrawing(seed);
        VrDatabaseHandle* db = ProcessPicture(p.get(), map);
        DBG_set_debug_switch(1);
        EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, db), 1)
            << "seed " << seed << " map " << map;
        for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
        ExpectEndsOnJunctions();
        TearDown();
    }
    SetUp();
}

// A wave crossing two lines; in map mode the wave stays point-list curves, whose ends follow
// their end lines.
PicturePtr Waves() {
    PicturePtr p = MakePicture(400, 600);
    for (std::int32_t x = 40; x < 560; ++x) {
        const std::int32_t y = 200 + std::lround(60 * std::sin(x / 30.0));
        const std::int32_t y2 = 200 + std::lround(60 * std::sin((x + 1) / 30.0));
        Stroke(p.get(), x, y, x + 1, y2, 2);
    }
    Stroke(p.get(), 40, 200, 560, 200, 2);
    Stroke(p.get(), 300, 60, 300, 340, 1);
    return p;
}

TEST_F(Drawn, WavesCrossingLinesStayConsistentInBothModes) {
    for (const bool map : {false, true}) {
        SetUp();
        PicturePtr p = Waves();
        VrDatabaseHandle* db = ProcessPicture(p.get(), map);
        if (map) {
            EXPECT_GT(Count(kVrCurve), 0) << "the map vectoriser keeps curves";
        }
        DBG_set_debug_switch(1);
        EXPECT_EQ(DBG_vr_data_consistent("test", __LINE__, db), 1);
        for (const std::string& m : DBG_last_messages()) ADD_FAILURE() << m;
        ExpectEndsOnJunctions();
        TearDown();
    }
    SetUp();
}

}  // namespace
}  // namespace zun::cr2vlib::test
