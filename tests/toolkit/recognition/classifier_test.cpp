// Glyphs, orientation maps and classifier files.
#include "toolkit/recognition/classifier.h"

#include <random>

#include "test_support.h"
#include "toolkit/recognition/characters.h"

namespace {

using namespace zun::recognition;
using namespace recognition_test;

charNode Node(const std::vector<std::pair<int32_t, int32_t>>& pixels) {
    charNode n;
    for (auto [x, y] : pixels) n.points.push_back({double(x), double(y)});
    return n;
}

TEST(Glyphs, WeightRowsFallOffAsTheSpreadSays) {
    const auto& w = icrWeightTable();
    EXPECT_EQ(w[0], (std::vector<int32_t>{255, 208, 114, 42, 10, 1}));
    EXPECT_EQ(w[1], (std::vector<int32_t>{208, 170, 93, 34, 8, 1}));
}

TEST(Glyphs, OnePixelFillsTheMiddleAndABarSpreadsAcross) {
    icrGlyph dot;
    ASSERT_EQ(NormalizeCharacter(Node({{7, 9}}), "?", 0, 0, kSpreadRadius, 0, 100, &dot),
              kNormalized);
    for (int32_t i = 0; i < kGridSize; ++i)
        for (int32_t j = 0; j < kGridSize; ++j)
            EXPECT_EQ(dot.cells[i][j] == kBlackCell, i >= 3 && i <= 18 && j >= 3 && j <= 18)
                << i << "," << j;
    EXPECT_EQ(dot.sumsqrs, 41790);
    EXPECT_EQ(dot.gsize, 1);

    std::vector<std::pair<int32_t, int32_t>> bar;
    for (int32_t y = 40; y <= 70; ++y) bar.push_back({12, y});
    icrGlyph g;
    ASSERT_EQ(NormalizeCharacter(Node(bar), "?", 0, 0, kSpreadRadius, 0, 100, &g), kNormalized);
    std::vector<int32_t> across;
    for (int32_t i = 6; i <= 14; ++i) across.push_back(g.cells[i][10]);
    EXPECT_EQ(across, (std::vector<int32_t>{3, 14, 40, 74, 255, 74, 40, 14, 3}));
    EXPECT_EQ(g.sumsqrs, 3267);
    EXPECT_EQ(g.gsize, 30);
    EXPECT_EQ(NormalizeCharacter(Node(bar), "?", 0, 0, kSpreadRadius, 31, 100, &g), kOutsideLimits);
}

TEST(Glyphs, SpreadingGivesEachWhiteCellTheMeanWeightOfTheBlackCellsNearIt) {
    // Sparse and dense patterns, so that both ways of summing are taken, with some grey cells,
    // which turn black themselves but count for no white cell; radius 2 as well as 5.
    std::mt19937 random(108);
    const auto& w = icrWeightTable();
    for (int32_t n = 0; n < 300; ++n) {
        icrGlyph g;
        const uint32_t density = 1 + random() % 99;
        for (auto& row : g.cells)
            for (uint8_t& v : row)
                v = random() % 100 < density ? (random() % 9 == 0 ? 90 : kBlackCell) : 0;
        const int32_t radius = n % 4 == 3 ? 2 : kSpreadRadius;
        const auto before = g.cells;
        SpreadGlyph(g, radius);
        for (int32_t j = 0; j < kGridSize; ++j)
            for (int32_t k = 0; k < kGridSize; ++k) {
                int32_t sum = 0, count = 0;
                for (int32_t a = j - radius; a <= j + radius; ++a)
                    for (int32_t b = k - radius; b <= k + radius; ++b)
                        if (a >= 0 && b >= 0 && a < kGridSize && b < kGridSize &&
                            before[a][b] == kBlackCell) {
                            sum += w[std::abs(a - j)][std::abs(b - k)];
                            ++count;
                        }
                const int32_t expected = before[j][k] ? kBlackCell : count ? sum / count : 0;
                ASSERT_EQ(g.cells[j][k], expected) << "pattern " << n << ", cell " << j << "," << k;
            }
    }
}

TEST(Glyphs, OrientationMapsTurnTheGrid) {
    const icrOrientMap m0 = BuildOrientationMap(0), m90 = BuildOrientationMap(90),
                       m180 = BuildOrientationMap(180), m45 = BuildOrientationMap(45);
    for (int32_t j = 0; j < kGridSize; ++j)
        for (int32_t k = 0; k < kGridSize; ++k) {
            EXPECT_EQ(m0.cells[j][k][0], j);
            EXPECT_EQ(m0.cells[j][k][1], k);
            EXPECT_EQ(m90.cells[j][k][0], k);
            EXPECT_EQ(m90.cells[j][k][1], 19 - j);
            EXPECT_EQ(m180.cells[j][k][0], 19 - j);
            EXPECT_EQ(m180.cells[j][k][1], 19 - k);
        }
    for (auto [j, k] : {std::pair{0, 0}, {0, 19}, {19, 0}, {19, 19}})
        EXPECT_LT(m45.cells[j][k][0], 0) << j << "," << k;
}

std::vector<std::array<int32_t, 3>> gRuns;
void CollectRun(int32_t first, int32_t last, int32_t row) {
    gRuns.push_back({first, last, row});
}

TEST(VerifyDisplay, OutlinePointsBecomeRunsScaledAboutTheCentre) {
    // Unsorted, with a gap on row 5: three runs, scaled 1:1 around (10, 5) on a 10 x 10 canvas.
    SetVerifyDisplay({{13, 5}, {10, 6}, {11, 5}, {10, 5}}, 1, 10, 5);
    gRuns.clear();
    EmitOutlineRuns(10, 10, CollectRun);
    EXPECT_EQ(gRuns, (std::vector<std::array<int32_t, 3>>{{4, 6, 5}, {7, 8, 5}, {4, 5, 6}}));
    ClearVerifyDisplay();
    gRuns.clear();
    EmitOutlineRuns(10, 10, CollectRun);
    EXPECT_TRUE(gRuns.empty());
}

struct Classifier {
    int32_t id = -1, count = -1, reason = -1, status = -1;
    explicit Classifier(const std::string& path) {
        status = reditOpTextICROpen(path.c_str(), &id, &count, &reason);
    }
};

void CloseAll() {
    while (!Classifiers().icrFileList.empty()) {
        int32_t id = Classifiers().icrFileList.front()->fileID;
        reditOpTextICRClose(&id);
    }
}

std::string Header() {
    return std::string("\x40\x00\x00\x02\x00\x00\x00\x01\x00\x14\x00\x14", 12) +
           std::string(8, '\0');
}

std::string Record(const std::string& id8, uint8_t fill) {
    std::string r = id8.substr(0, 8);
    r.resize(8, '\0');
    r += std::string("\x00\x00\x00\x1c\x00\x00\x00\x1c", 8);
    r += std::string(400, char(fill));
    return r;
}

TEST(ClassifierFiles, ReadAndWriteBigEndianRecordsInReverseOrder) {
    Scratch scratch;
    // The second label fills all 8 bytes, without a NUL.
    const std::string path =
        scratch.File("a.icr", Header() + Record("A", 9) + Record("LONGNAME", 7));
    Classifier c(path);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.count, 2);
    const icrFile& file = *Classifiers().icrFileList.front();
    EXPECT_EQ(GlyphLabel(*file.glyphs[0]), "LONGNAME") << "newest first";
    EXPECT_EQ(GlyphLabel(*file.glyphs[1]), "A");
    EXPECT_EQ(file.glyphs[1]->size, 28);
    EXPECT_EQ(file.glyphs[1]->sumsqrs, 81);
    int32_t written = 0;
    ASSERT_EQ(reditOpTextICRSave(path.c_str(), c.id, &written), 0);
    EXPECT_EQ(written, 2);
    const std::string bytes = Contents(path);
    ASSERT_EQ(bytes.size(), 20u + 2 * 416u);
    EXPECT_EQ(bytes.substr(0, 12), Header().substr(0, 12));
    EXPECT_EQ(bytes.substr(20, 8), "LONGNAME") << "each save reverses the order";
    for (size_t i = 12; i < 20; i += 2)
        EXPECT_LT(uint8_t(bytes[i]) * 256 + uint8_t(bytes[i + 1]), 40);
    CloseAll();
}

TEST(ClassifierFiles, DamagedOrMissingFilesOpenNothing) {
    Scratch scratch;
    struct Case {
        std::string contents;
        int32_t status, reason, count;
    };
    const Case cases[] = {
        {"", 0, 0, 0},                                          // an empty classifier
        {Header(), 0, 0, 0},                                    // a header alone
        {Header() + Record("A", 1).substr(0, 415), 19, 32, 0},  // a short record
        {Header().substr(0, 19), 19, 64, 0},                    // a short header
        {"\x40\x00\x00\x03" + Header().substr(4), 19, 64, 0},   // not a classifier
    };
    for (const Case& k : cases) {
        Classifier c(scratch.File("c.icr", k.contents));
        EXPECT_EQ(c.status, k.status);
        EXPECT_EQ(c.reason, k.reason);
        EXPECT_EQ(c.count, k.count);
        CloseAll();
    }
    Classifier missing(scratch.Path("none.icr"));
    EXPECT_EQ(missing.status, 19);
    EXPECT_EQ(missing.reason, 16);
    int32_t id = 0, count = 0, reason = 0;
    EXPECT_EQ(reditOpTextICROpen("", &id, &count, &reason), 19);
    EXPECT_EQ(reason, 16);
}

TEST(ClassifierFiles, SavingNeedsAnExistingTargetAndPatterns) {
    Scratch scratch;
    const std::string empty = scratch.File("e.icr", "");
    Classifier c(empty);
    ASSERT_EQ(c.status, 0);
    int32_t written = -1;
    EXPECT_EQ(reditOpTextICRSave(empty.c_str(), c.id, &written), 0);
    EXPECT_EQ(Contents(empty), "") << "an empty classifier is not written";
    Classifiers().icrFileList.front()->glyphs.push_front(std::make_unique<icrGlyph>());
    const std::string missing = scratch.Path("missing.icr");
    EXPECT_EQ(reditOpTextICRSave(missing.c_str(), c.id, &written), 19);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A folder that cannot be written: the old file stays.
    const std::string kept = scratch.File("kept.icr", "old");
    std::filesystem::permissions(scratch.dir, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    if (access(scratch.dir.c_str(), W_OK) != 0) {
        EXPECT_NE(reditOpTextICRSave(kept.c_str(), c.id, &written), 0);
        EXPECT_EQ(Contents(kept), "old");
    }
    CloseAll();
}

TEST(ClassifierFiles, IdsAreReusedAndOneClassifierTrains) {
    Scratch scratch;
    const std::string path = scratch.File("e.icr", "");
    Classifier a(path), b(path), c(path);
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(c.id, 3);
    int32_t id = 2;
    EXPECT_EQ(reditOpTextICRClose(&id), 0);
    EXPECT_EQ(id, -1);
    id = 7;
    EXPECT_EQ(reditOpTextICRClose(&id), 24);
    EXPECT_EQ(id, 7);
    Classifier d(path);
    EXPECT_EQ(d.id, 2);
    reditOpTextICRTrain(1, 1);
    reditOpTextICRTrain(2, 1);
    const auto training = [](int32_t fileID) {
        for (auto& f : Classifiers().icrFileList)
            if (f->fileID == fileID) return f->training;
        return false;
    };
    EXPECT_FALSE(training(1));
    EXPECT_TRUE(training(2));
    reditOpTextICRTrain(3, 0);
    EXPECT_TRUE(training(2)) << "turning one off leaves the others";
    CloseAll();
    Classifier e(path);
    EXPECT_EQ(e.id, 1);
    CloseAll();
}

}  // namespace
