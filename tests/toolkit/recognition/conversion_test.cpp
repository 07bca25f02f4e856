// The whole road: characters trained from pictures, saved and read back, and pages of text
// converted into strings; the word check and the splitting of touching characters.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "test_support.h"
#include "toolkit/kestrix/picture/pixel_address.h"
#include "toolkit/recognition/characters.h"
#include "toolkit/recognition/classifier.h"
#include "toolkit/recognition/recognition.h"
#include "toolkit/recognition/word_lists.h"

namespace {

using namespace zun::recognition;
using namespace recognition_test;

struct Found {
    std::string text;
    double height;
    gPoint position;
    int32_t orientation;
};
std::vector<Found> gFound;
std::vector<int32_t> gFirstCalls;

int32_t Collect(int32_t count, char** strings, double* heights, gPoint* positions,
                int32_t orientation, int32_t firstCall) {
    gFirstCalls.push_back(firstCall);
    for (int32_t i = 0; i < count; ++i)
        gFound.push_back({strings[i], heights[i], positions[i], orientation});
    return 1;
}

// The trainer's answers: the label to give, at which orientation; and what each question
// offered: the label read and its confidence.
std::string gLabel;
int32_t gTrainOrientation = 0;
std::vector<std::pair<std::string, int32_t>> gOffered;

int32_t TrainAnswer(int32_t mode, char* label, int32_t length, double*, double* orientation,
                    int32_t confidence, DisplayFn, DisplayFn, int32_t* train) {
    gOffered.push_back({label, confidence});
    EXPECT_EQ(mode, kVerifyMayTrain);
    std::memset(label, 0, length);
    std::memcpy(label, gLabel.data(), gLabel.size());
    *orientation = gTrainOrientation;
    *train = 1;
    return 1;
}

ConvertRequest Request() {
    ConvertRequest r;
    r.spaceSize = 1;
    r.maxSpaces = 1;
    r.minCharSize = 2;
    r.maxCharSize = 100;
    r.recognitionThreshold = 0;
    r.wordHighSimilarity = 100;
    r.callback = Collect;
    return r;
}

void CloseAll() {
    while (!Classifiers().icrFileList.empty()) {
        int32_t id = Classifiers().icrFileList.front()->fileID;
        reditOpTextICRClose(&id);
    }
}

constexpr int32_t kSide = 400;

// Trains every character of `alphabet`, one picture each, into a new classifier file.
std::string TrainAlphabet(const Scratch& s, const std::string& alphabet, bool turned) {
    const std::string path = s.File(turned ? "turned.icr" : "upright.icr", "");
    int32_t id = 0, count = 0, reason = 0;
    EXPECT_EQ(reditOpTextICROpen(path.c_str(), &id, &count, &reason), 0);
    reditOpTextICRTrain(id, 1);
    const int16_t orientations[] = {0};
    EXPECT_EQ(reditOpTextICRInit(orientations, 1), 0);
    gTrainOrientation = turned ? 90 : 0;
    ConvertRequest r = Request();
    r.recognitionThreshold = 100;
    r.verify = TrainAnswer;
    for (char c : alphabet) {
        Picture page(kSide, kSide);
        Draw(page, std::string(1, c), 50, 60, turned, kSide);
        gLabel = std::string(1, c);
        EXPECT_EQ(ConvertText(page.p, r), 1);
    }
    int32_t written = 0;
    EXPECT_EQ(reditOpTextICRSave(path.c_str(), id, &written), 0);
    EXPECT_EQ(written, int32_t(alphabet.size()));
    CloseAll();
    return path;
}

TEST(Conversion, TrainedAlphabetReadsTwoLinesBackInOrder) {
    Scratch s;
    const std::string alphabet = "ABCEHLP124";
    const std::string path = TrainAlphabet(s, alphabet, false);
    const std::string bytes = Contents(path);
    ASSERT_EQ(bytes.size(), 20 + 416 * alphabet.size());
    EXPECT_EQ(bytes.substr(0, 12),
              std::string("\x40\x00\x00\x02\x00\x00\x00\x01\x00\x14\x00\x14", 12));

    int32_t id = 0, count = 0, reason = 0;
    ASSERT_EQ(reditOpTextICROpen(path.c_str(), &id, &count, &reason), 0);
    EXPECT_EQ(count, int32_t(alphabet.size()));
    const int16_t orientations[] = {0, 90};
    ASSERT_EQ(reditOpTextICRInit(orientations, 2), 0);
    Picture page(kSide, kSide);
    Draw(page, "BALL 12", 30, 40);
    Draw(page, "HELP 4C", 30, 120);
    gFound.clear();
    gFirstCalls.clear();
    ASSERT_EQ(ConvertText(page.p, Request()), 1);
    EXPECT_EQ(gFirstCalls, (std::vector<int32_t>{1, 0})) << "one call per orientation";
    ASSERT_EQ(gFound.size(), 2u);
    EXPECT_EQ(gFound[0].text, "BALL 12");
    EXPECT_EQ(gFound[1].text, "HELP 4C");
    EXPECT_NEAR(gFound[0].position.x, 30, 2);
    EXPECT_NEAR(gFound[0].position.y, 40 + kCharHeight - 1, 2);
    EXPECT_NEAR(gFound[1].position.y, 120 + kCharHeight - 1, 2);
    EXPECT_NEAR(gFound[0].height, kCharHeight - 1, 1);
    CloseAll();
}

TEST(Conversion, IdenticalGlyphsScoreFullConfidence) {
    Scratch s;
    const std::string path = TrainAlphabet(s, "A", false);
    int32_t id = 0, count = 0, reason = 0;
    ASSERT_EQ(reditOpTextICROpen(path.c_str(), &id, &count, &reason), 0);
    Picture page(100, 100);
    Draw(page, "A", 10, 10);
    std::vector<charNode> nodes;
    ASSERT_TRUE(SegmentCharacters(page.p, &nodes));
    ASSERT_EQ(nodes.size(), 1u);
    icrGlyph g;
    NormalizeCharacter(nodes[0], "?", 0, 0, kSpreadRadius, 0, 100, &g);
    const Classification c = ClassifyCharacter(g);
    EXPECT_EQ(c.confidence, 100);
    EXPECT_EQ(c.label[0], 'A');
    CloseAll();
}

// The classification exactly as stated: every pattern of every file under every map in turn, a
// quick score over 25 cells through the product table deciding whether the full score is taken.
Classification LiteralClassification(const icrGlyph& u) {
    const int32_t* p = icrProductTable().data();
    const auto product = [p](int32_t a, int32_t b) { return int64_t(p[a * 256 + b]); };
    Classification best;
    best.size = u.gsize;
    int32_t bestScore = -32000;
    for (auto& file : Classifiers().icrFileList)
        for (auto& stored : file->glyphs) {
            icrGlyph& r = *stored;
            for (const icrOrientMap& map : Classifiers().maps) {
                if (r.orient != 0 && r.orient != map.angle) continue;
                // The unknown's cell meeting r's cell (i, j), or -1 when the map leaves it out.
                const auto meets = [&](int32_t i, int32_t j) {
                    if (r.orient != 0) return int32_t(u.cells[i][j]);
                    const auto& to = map.cells[i][j];
                    return to[0] < 0 ? -1 : int32_t(u.cells[to[0]][to[1]]);
                };
                int64_t s = 0, a = 0, b = 0;
                for (int32_t i = 0; i <= 16; i += 4)
                    for (int32_t j = 0; j <= 16; j += 4) {
                        const int32_t uv = meets(i, j);
                        if (uv < 0) continue;
                        s += product(uv, r.cells[i][j]);
                        a += product(uv, uv);
                        b += product(r.cells[i][j], r.cells[i][j]);
                    }
                s /= 25, a /= 25, b /= 25;
                int32_t quick = 0;
                if (a > 0 && b > 0)
                    quick = std::min(
                        int32_t(std::trunc(double(s) * 255 / std::sqrt(double(a * b)))), 255);
                if (quick <= bestScore) continue;
                int64_t full = 0;
                for (int32_t i = 0; i < 20; ++i)
                    for (int32_t j = 0; j < 20; ++j)
                        if (meets(i, j) >= 0) full += product(meets(i, j), r.cells[i][j]);
                full /= 400;
                int32_t score = 0;
                if (u.sumsqrs > 0 && r.sumsqrs > 0)
                    score = std::min(int32_t(std::trunc(double(full) * 255 /
                                                        std::sqrt(double(u.sumsqrs) * r.sumsqrs))),
                                     255);
                if (score <= bestScore) continue;
                int32_t orientation = map.angle + (r.orient != map.angle ? r.orient : 0);
                if (orientation < 0) orientation += 360;
                if (orientation > 360) orientation -= 360;
                if (r.gsize <= 0 && r.size <= 0) continue;
                if (r.gsize <= 0) r.gsize = r.size;
                if (r.size <= 0) r.size = r.gsize;
                bestScore = score;
                best.orientation = orientation;
                best.size = std::max(u.gsize * r.size / r.gsize, 1);
                best.label = {};
                for (int32_t k = 0; k < kLabelLength && r.id[k]; ++k)
                    best.label[k] = static_cast<uint8_t>(r.id[k]);
            }
        }
    best.confidence = bestScore == -32000 ? 0 : std::max(bestScore * 100 / 255, 0);
    return best;
}

// A pattern of random strokes, spread as a normalised character is.
icrGlyph RandomGlyph(std::mt19937& random) {
    icrGlyph g;
    for (int32_t stroke = 0, n = 1 + int32_t(random() % 4); stroke < n; ++stroke) {
        int32_t i = int32_t(random() % 20), j = int32_t(random() % 20);
        const int32_t di = int32_t(random() % 3) - 1, dj = int32_t(random() % 3) - 1;
        for (int32_t k = 0, length = 3 + int32_t(random() % 14); k < length; ++k) {
            if (i < 0 || j < 0 || i >= 20 || j >= 20) break;
            g.cells[i][j] = kBlackCell;
            i += di, j += dj;
        }
    }
    SpreadGlyph(g, kSpreadRadius);
    g.gsize = int16_t(1 + random() % 60);
    g.size = int16_t(random() % 8 == 0 ? 0 : 1 + random() % 60);
    return g;
}

TEST(Classification, MatchesTheStatedScoresUnderEveryMap) {
    // Two files of random patterns, some trained turned (90 is searched, 45 is not), some without
    // a size and some copies of others, so that ties and patterns that are passed over occur; the
    // maps of 30 and 200 degrees leave corner cells out.
    std::mt19937 random(25);
    for (int32_t f = 0; f < 2; ++f) {
        auto file = std::make_unique<icrFile>();
        file->fileID = 100 + f;
        for (int32_t k = 0; k < 150; ++k) {
            auto g = std::make_unique<icrGlyph>(
                k % 10 == 9 && !file->glyphs.empty() ? *file->glyphs.back() : RandomGlyph(random));
            g->orient = int16_t(k % 7 == 0 ? 90 : k % 11 == 0 ? 45 : 0);
            if (k % 13 == 0) g->gsize = 0;
            SetGlyphLabel(*g, std::string(1, char('a' + k % 26)).c_str());
            file->glyphs.push_back(std::move(g));
        }
        Classifiers().icrFileList.push_back(std::move(file));
    }
    const int16_t orientations[] = {0, 90, 30, 200};
    ASSERT_EQ(reditOpTextICRInit(orientations, 4), 0);
    for (int32_t n = 0; n < 400; ++n) {
        icrGlyph u = n % 5 == 0 ? *Classifiers().icrFileList[n % 2]->glyphs[random() % 150]
                                : RandomGlyph(random);
        if (n == 1) u = icrGlyph{};  // no squares: every score is 0
        const Classification expected = LiteralClassification(u);
        const Classification c = ClassifyCharacter(u);
        ASSERT_EQ(c.label, expected.label) << "unknown " << n;
        ASSERT_EQ(c.confidence, expected.confidence) << "unknown " << n;
        ASSERT_EQ(c.orientation, expected.orientation) << "unknown " << n;
        ASSERT_EQ(c.size, expected.size) << "unknown " << n;
    }
    Classifiers().icrFileList.clear();
}

TEST(Conversion, TurnedTextReadsWithTurnedPatterns) {
    Scratch s;
    const std::string path = TrainAlphabet(s, "ABCEHLP124", true);
    int32_t id = 0, count = 0, reason = 0;
    ASSERT_EQ(reditOpTextICROpen(path.c_str(), &id, &count, &reason), 0);
    const int16_t orientations[] = {0, 90};
    ASSERT_EQ(reditOpTextICRInit(orientations, 2), 0);
    Picture page(kSide, kSide);
    Draw(page, "BALL 12", 30, 40, true, kSide);
    Draw(page, "HELP 4C", 30, 120, true, kSide);
    gFound.clear();
    ASSERT_EQ(ConvertText(page.p, Request()), 1);
    ASSERT_EQ(gFound.size(), 2u);
    EXPECT_EQ(gFound[0].orientation, 90);
    EXPECT_EQ(gFound[0].text, "BALL 12");
    EXPECT_EQ(gFound[1].text, "HELP 4C");
    // The lower-left corner of the upright text, turned with the page.
    EXPECT_NEAR(gFound[0].position.x, 40 + kCharHeight - 1, 2);
    EXPECT_NEAR(gFound[0].position.y, kSide - 1 - 30, 2);
    CloseAll();
}

TEST(Conversion, NothingToReadFailsWithoutCallingBack) {
    Picture page(64, 64);
    gFirstCalls.clear();
    EXPECT_EQ(ConvertText(page.p, Request()), 0);
    EXPECT_TRUE(gFirstCalls.empty());
    EXPECT_EQ(ConvertText(nullptr, Request()), 0);
}

int32_t gWordAnswer = 1;
int32_t AnswerWord(const char*, const char*, const char*, char* answer, int32_t, double*, int32_t,
                   DisplayFn, DisplayFn outline, int32_t* train) {
    int32_t runs = 0;
    static int32_t* counter;
    counter = &runs;
    outline(100, 100, [](int32_t, int32_t, int32_t) { ++*counter; });
    EXPECT_GT(runs, 0) << "the frame around the word is drawn";
    std::strcpy(answer, "FIXED");
    *train = 0;
    return gWordAnswer;
}

TEST(Conversion, CancellingTheWordCheckFailsTheConversion) {
    Scratch s;
    const std::string path = TrainAlphabet(s, "ABCEHLP124", false);
    int32_t id = 0, count = 0, reason = 0;
    ASSERT_EQ(reditOpTextICROpen(path.c_str(), &id, &count, &reason), 0);
    const int16_t orientations[] = {0};
    ASSERT_EQ(reditOpTextICRInit(orientations, 1), 0);
    FreeWordLists("*");
    Picture page(kSide, 100);
    Draw(page, "HELP", 20, 20);
    ConvertRequest r = Request();
    r.wordFlag = 1;
    r.wordLowSimilarity = 0;
    r.wordHighSimilarity = 90;
    r.wordVerify = AnswerWord;
    gWordAnswer = 1;
    gFound.clear();
    ASSERT_EQ(ConvertText(page.p, r), 1);
    ASSERT_EQ(gFound.size(), 1u);
    EXPECT_EQ(gFound[0].text, "FIXED");
    Picture again(kSide, 100);
    Draw(again, "HELP", 20, 20);
    gWordAnswer = 0;
    gFound.clear();
    EXPECT_EQ(ConvertText(again.p, r), 0) << "a cancel must put the raster back";
    EXPECT_TRUE(gFound.empty());
    CloseAll();
}

TEST(Conversion, AlignmentDecidesWhetherAShiftedCharacterJoinsTheLine) {
    Scratch s;
    const std::string path = TrainAlphabet(s, "LH", false);
    int32_t id = 0, count = 0, reason = 0;
    ASSERT_EQ(reditOpTextICROpen(path.c_str(), &id, &count, &reason), 0);
    const int16_t orientations[] = {0};
    ASSERT_EQ(reditOpTextICRInit(orientations, 1), 0);
    struct Case {
        int32_t alignment;
        int32_t drop;  // pixels the H stands lower than the L
        std::vector<std::string> strings;
    };
    const Case cases[] = {
        {0, 0, {"LH"}},
        {0, 20, {"LH"}},       // any overlap will do
        {50, 10, {"LH"}},      // 18 of 28 rows shared
        {50, 20, {"L", "H"}},  // 8 of 28 rows: below half of each height
    };
    for (const Case& c : cases) {
        Picture page(200, 120);
        Draw(page, "L", 20, 20);
        Draw(page, "H", 20 + kAdvance, 20 + c.drop);
        ConvertRequest r = Request();
        r.charAlignment = c.alignment;
        gFound.clear();
        ASSERT_EQ(ConvertText(page.p, r), 1);
        std::vector<std::string> texts;
        for (const Found& f : gFound) texts.push_back(f.text);
        EXPECT_EQ(texts, c.strings) << "alignment " << c.alignment << ", drop " << c.drop;
    }
    CloseAll();
}

// Asked about characters: the answer to give, and what was asked.
int32_t gAnswer = 1;
std::vector<int32_t> gConfidences;
int32_t Ask(int32_t, char* label, int32_t, double*, double*, int32_t confidence, DisplayFn,
            DisplayFn, int32_t* train) {
    gConfidences.push_back(confidence);
    *train = 0;
    if (gAnswer > 0 && label[0] == 'H') label[0] = 'E';  // the user corrects H to E
    return gAnswer;
}

TEST(Conversion, DoubtfulCharactersAreAskedAndIgnoredOnesLeftOut) {
    Scratch s;
    const std::string path = TrainAlphabet(s, "LH", false);
    int32_t id = 0, count = 0, reason = 0;
    ASSERT_EQ(reditOpTextICROpen(path.c_str(), &id, &count, &reason), 0);
    const int16_t orientations[] = {0};
    ASSERT_EQ(reditOpTextICRInit(orientations, 1), 0);
    Picture page(200, 100);
    Draw(page, "LH", 20, 20);
    ConvertRequest r = Request();
    r.verify = Ask;
    r.recognitionThreshold = 99;  // identical glyphs score 100: nothing asked
    gConfidences.clear();
    gFound.clear();
    ASSERT_EQ(ConvertText(page.p, r), 1);
    EXPECT_TRUE(gConfidences.empty());
    char h[] = "H";
    char* ambiguous[] = {h, nullptr};
    r.ambiguous = ambiguous;
    r.numAmbiguous = 2;
    Picture again(200, 100);
    Draw(again, "LH", 20, 20);
    gFound.clear();
    ASSERT_EQ(ConvertText(again.p, r), 1);
    EXPECT_EQ(gConfidences, (std::vector<int32_t>{100})) << "an ambiguous label is always asked";
    ASSERT_EQ(gFound.size(), 1u);
    EXPECT_EQ(gFound[0].text, "LE");
    r.recognitionThreshold = 100;
    gAnswer = -1;
    Picture third(200, 100);
    Draw(third, "LH", 20, 20);
    gFound.clear();
    ASSERT_EQ(ConvertText(third.p, r), 1);
    EXPECT_TRUE(gFound.empty()) << "both ignored: no string";
    gAnswer = 0;
    Picture fourth(200, 100);
    Draw(fourth, "LH", 20, 20);
    EXPECT_EQ(ConvertText(fourth.p, r), 0) << "cancel ends the recognition";
    gAnswer = 1;
    CloseAll();
}

int32_t TrainWhatIsNew(int32_t, char* label, int32_t length, double*, double*, int32_t confidence,
                       DisplayFn, DisplayFn, int32_t* train) {
    gOffered.push_back({label, confidence});
    *train = confidence < 100;
    if (*train) {
        std::memset(label, 0, length);
        label[0] = gLabel[gOffered.size() - 1];
    }
    return 1;
}

// Converts `text` with every character asked about through `verify`, and what each question
// offered in gOffered, while a classifier file trains.
void ConvertAskingAll(const std::string& text, CharVerifyFn verify) {
    const int16_t orientations[] = {0};
    ASSERT_EQ(reditOpTextICRInit(orientations, 1), 0);
    Picture page(300, 100);
    Draw(page, text, 20, 20);
    ConvertRequest r = Request();
    r.recognitionThreshold = 100;
    r.verify = verify;
    gOffered.clear();
    ASSERT_EQ(ConvertText(page.p, r), 1);
}

TEST(Conversion, ACharacterTrainedIsReadByTheNextOnesOfTheSameConversion) {
    Scratch s;
    const std::string path = s.File("growing.icr", "");
    int32_t id = 0, count = 0, reason = 0;
    ASSERT_EQ(reditOpTextICROpen(path.c_str(), &id, &count, &reason), 0);
    reditOpTextICRTrain(id, 1);
    gLabel = "LH";
    ConvertAskingAll("LHLH", TrainWhatIsNew);
    using Offer = std::pair<std::string, int32_t>;
    ASSERT_EQ(gOffered.size(), 4u);
    EXPECT_EQ(gOffered[0], Offer("", 0)) << "nothing is known yet";
    EXPECT_EQ(gOffered[1].first, "L") << "the L trained a moment ago is the nearest";
    EXPECT_LT(gOffered[1].second, 100);
    EXPECT_EQ(gOffered[2], Offer("L", 100));
    EXPECT_EQ(gOffered[3], Offer("H", 100));
    CloseAll();
}

// A pattern trained during a conversion takes its place in the search order at once: after the
// patterns of a file opened after the one in training, which still win a tie.
TEST(Conversion, ACharacterTrainedIsSearchedInItsFilesPlace) {
    Scratch s;
    const std::string older = TrainAlphabet(s, "L", false);
    const std::string path = s.File("growing.icr", "");
    int32_t training = 0, other = 0, count = 0, reason = 0;
    ASSERT_EQ(reditOpTextICROpen(path.c_str(), &training, &count, &reason), 0);
    ASSERT_EQ(reditOpTextICROpen(older.c_str(), &other, &count, &reason), 0);
    SetGlyphLabel(*Classifiers().icrFileList.front()->glyphs.front(), "X");
    reditOpTextICRTrain(training, 1);
    gLabel = "L";
    gTrainOrientation = 0;
    ConvertAskingAll("LL", TrainAnswer);
    using Offer = std::pair<std::string, int32_t>;
    EXPECT_EQ(gOffered, (std::vector<Offer>{{"X", 100}, {"X", 100}}))
        << "the L trained from the first question ties with the older file's X and comes after it";
    EXPECT_EQ(Classifiers().icrFileList.back()->glyphs.size(), 2u);
    CloseAll();
}

std::vector<std::string> gReviewed;
int32_t Review(int32_t mode, char* label, int32_t, double* size, double*, int32_t confidence,
               DisplayFn region, DisplayFn cells, int32_t*) {
    EXPECT_EQ(mode, kVerifyReview);
    EXPECT_EQ(confidence, 100);
    int32_t runs = 0;
    static int32_t* counter;
    counter = &runs;
    cells(200, 200, [](int32_t, int32_t, int32_t) { ++*counter; });
    EXPECT_GT(runs, 0) << "the pattern's cells are drawn";
    EXPECT_EQ(region(200, 200, nullptr), 1);
    gReviewed.push_back(label);
    if (label[0] == 'B') return -1;  // deleted
    *size = 40;
    return 1;
}

TEST(Conversion, TrainingReviewShowsTheChosenLabelsAndDeletesIgnoredOnes) {
    Scratch s;
    const std::string path = TrainAlphabet(s, "ABC", false);
    int32_t id = 0, count = 0, reason = 0;
    ASSERT_EQ(reditOpTextICROpen(path.c_str(), &id, &count, &reason), 0);
    reditOpTextICRTrain(id, 1);
    char a[] = "A", b[] = "B";
    char* chars[] = {a, b};
    gReviewed.clear();
    reditOpTrainText(0, nullptr, 2, chars, Review);
    std::sort(gReviewed.begin(), gReviewed.end());
    EXPECT_EQ(gReviewed, (std::vector<std::string>{"A", "B"}));
    const icrFile& file = *Classifiers().icrFileList.front();
    ASSERT_EQ(file.glyphs.size(), 2u);
    for (const auto& g : file.glyphs) {
        EXPECT_NE(GlyphLabel(*g), "B");
        if (GlyphLabel(*g) == "A") {
            EXPECT_EQ(g->size, 40);
        }
    }
    CloseAll();
}

// Two glyphs joined by a bridge at their feet.
void DrawJoined(Picture& page) {
    Draw(page, "LH", 20, 20);
    for (int32_t x = 20 + kCharWidth; x < 20 + kAdvance; ++x)
        for (int32_t y = 20 + kCharHeight - kScale; y < 20 + kCharHeight; ++y) page.Set(x, y);
}

std::string ReferenceText(char c) {
    std::string out = "-\n'" + std::string(1, c) + "'\nsize: 28\n";
    for (const std::string& row : Font().at(c))
        for (int32_t dy = 0; dy < kScale; ++dy) {
            std::string line = "|";
            for (char cell : row) line += std::string(kScale, cell == '#' ? '*' : ' ');
            out += line + "\n";
        }
    return out + "\n";
}

TEST(Touching, ABridgedPairSplitsWithReferencePatterns) {
    Scratch s;
    const auto count = [&] {
        Picture page(200, 100);
        DrawJoined(page);
        std::vector<charNode> nodes;
        EXPECT_TRUE(SegmentCharacters(page.p, &nodes));
        EXPECT_EQ(nodes.size(), 1u);
        if (ReferencePatternsLoaded()) {
            EXPECT_TRUE(SplitTouchingCharacters(&nodes, 100, 2));
        }
        return nodes.size();
    };
    EXPECT_EQ(reditOpTextTouchInit(nullptr, nullptr), 1);
    EXPECT_EQ(count(), 1u);
    const std::string srf = s.File("r.srf", ReferenceText('L') + ReferenceText('H'));
    const std::string cfg = s.File("r.cfg", "0.4\n1.4\n");
    ASSERT_EQ(reditOpTextTouchInit(cfg.c_str(), srf.c_str()), 0);
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(reditOpTextTouchInit(cfg.c_str(), s.Path("none.srf").c_str()), 1);
    EXPECT_TRUE(ReferencePatternsLoaded()) << "a missing file keeps what was loaded";
    EXPECT_EQ(reditOpTextTouchInit(nullptr, ""), 1);
    EXPECT_FALSE(ReferencePatternsLoaded());
}

// The reading order exactly as stated: in each pass the pair (i, i + 1) is swapped when one of
// the characters at 0 to i, as they stand at that moment, shares a line with the one at i + 1
// and lies wholly to its right.
void LiteralReadingOrder(const std::vector<charResult>& results, std::vector<size_t>& order) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            const CharBox& second = results[order[i + 1]].box;
            for (size_t k = 0; k <= i; ++k) {
                const CharBox& t = results[order[k]].box;
                if (t.ymax > second.ymin && second.ymax > t.ymin && t.xmin > second.xmin &&
                    t.xmax > second.xmax) {
                    std::swap(order[i], order[i + 1]);
                    swapped = true;
                    break;
                }
            }
        }
    }
}

TEST(ReadingOrder, MatchesTheStatedPassesOnCrowdedLines) {
    // Lines closer than their characters are high, so that the boxes of neighbouring lines
    // overlap, and characters of every width; in a random first order.
    std::mt19937 random(22);
    for (int32_t layout = 0; layout < 2000; ++layout) {
        std::vector<charResult> results;
        const int32_t lines = 1 + static_cast<int32_t>(random() % 4);
        for (int32_t line = 0; line < lines; ++line) {
            double x = static_cast<double>(random() % 20);
            for (int32_t k = 0, n = 2 + static_cast<int32_t>(random() % 8); k < n; ++k) {
                charResult r;
                const double y = line * 14.0 + static_cast<double>(random() % 9);
                const double w = 2.0 + static_cast<double>(random() % 14);
                r.box = {x, x + w, y, y + 10.0 + static_cast<double>(random() % 10)};
                x += w + static_cast<double>(random() % 12) - 4.0;
                results.push_back(r);
            }
        }
        std::vector<size_t> order(results.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        std::vector<size_t> expected = order;
        LiteralReadingOrder(results, expected);
        SortReadingOrder(results, order);
        ASSERT_EQ(order, expected) << "layout " << layout;
    }
}

}  // namespace
