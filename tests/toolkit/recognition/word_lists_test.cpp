// Word lists, substitution costs and word correction.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "test_support.h"
#include "toolkit/recognition/recognition.h"
#include "toolkit/recognition/word_lists.h"

namespace {

using namespace zun::recognition;
using namespace recognition_test;

struct OpenFile {
    std::FILE* f;
    explicit OpenFile(const std::string& path, const char* mode = "r")
        : f(std::fopen(path.c_str(), mode)) {}
    ~OpenFile() {
        if (f) std::fclose(f);
    }
};

void LoadMain(const Scratch& s, const std::string& words) {
    OpenFile f(s.File("main.txt", words));
    ASSERT_EQ(LoadWordList(f.f, nullptr), 0);
}

TEST(Words, CorrectionUsesLookAlikesAndClasses) {
    Scratch s;
    FreeWordLists("*");
    LoadSubstitutionCosts(nullptr);
    LoadMain(s, "OPEN\n  INCH extra tokens\n\nBOLT\n\\d\\d\\a\n");
    struct Case {
        const char* word;
        int32_t similarity;
        const char* corrected;
    };
    const Case cases[] = {
        {"OPEN", 100, "OPEN"},
        {"0PEN", 100, "OPEN"},
        {"1NCH", 98, "INCH"},
        {"BOLTS", 80, "BOLT"},
        {"12A", 100, "12A"},
        {"1ZA", 94, "12A"},
        {"BOLT,", 100, "BOLT,"},          // 0.1 for the comma, kept in the text
        {"ABCDEFGHIJ", 0, "ABCDEFGHIJ"},  // nothing within three characters of its length
        {"X", 0, "??X"},                  // two inserted digit classes cost 200
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(CorrectWord(c.word, &out), c.similarity) << c.word;
        EXPECT_EQ(out, c.corrected) << c.word;
    }
    std::string out;
    const std::string high = "\xe9T\xff";
    EXPECT_EQ(WordDistance(high, "\xe9T", &out, kNoCandidate), 100) << "bytes above 127";
    EXPECT_EQ(out, "\xe9T");
    EXPECT_EQ(WordDistance(std::string(81, 'A'), "A", &out, kNoCandidate), kNoCandidate);
}

// The correction exactly as stated, over length slots holding `slots` (each sorted) and no
// named list: every record of the lengths n, n + 1, n + 2, n + 3, n - 3, n - 2, n - 1 in turn,
// each distance bounded by the best so far, a trailing mark tried off at 0.1 more.
int32_t LiteralCorrection(const std::vector<std::vector<std::string>>& slots, const std::string& w,
                          std::string* out) {
    const auto similarity = [&](double cost) {
        const double s = 100 - std::trunc(cost / double(std::max<size_t>(w.size(), 1)));
        return int32_t(s < 0 ? 0 : s);
    };
    *out = w;
    const auto& same = slots[w.size()];
    if (std::binary_search(same.begin(), same.end(), w)) return 100;
    double best = kNoCandidate;
    for (int32_t delta : {0, 1, 2, 3, -3, -2, -1}) {
        const int32_t length = int32_t(w.size()) + delta;
        if (length < 0 || length >= int32_t(slots.size())) continue;
        for (const std::string& record : slots[length]) {
            std::string corrected;
            double cost = WordDistance(w, record, &corrected, best);
            const char last = w.empty() ? 0 : w.back();
            if (last == '.' || last == ',' || last == '-') {
                std::string shorter;
                const double s =
                    WordDistance(w.substr(0, w.size() - 1), record, &shorter, best) + 0.1;
                if (s < cost) cost = s, corrected = shorter + last;
            }
            if (cost < best) best = cost, *out = corrected;
            if (best < 0.001) return similarity(best);
        }
    }
    return similarity(best);
}

TEST(Words, CorrectionFindsWhatTheStatedSearchFinds) {
    // Words of look-alikes, marks and class codes, with deletions and insertions of their own
    // costs, so that bounds cut rows, lengths and whole candidates at every place.
    Scratch s;
    FreeWordLists("*");
    OpenFile costs(s.File("costs.txt", "D(.)=95\nI(-)=60\nD(O)=40\nI(1)=20\nS(B,8)=90\n"));
    LoadSubstitutionCosts(costs.f);
    std::mt19937 random(7);
    const std::string letters = "BO08I1l.-,\x01\x04\x03";
    const auto randomWord = [&](size_t longest, size_t classes) {
        std::string w(1 + random() % longest, ' ');
        for (char& c : w) c = letters[random() % (letters.size() - classes)];
        return w;
    };
    std::vector<std::vector<std::string>> slots(kMaxSlotWordLength + 1);
    std::string file;
    for (int32_t k = 0; k < 400; ++k) {
        const std::string w = randomWord(9, 0);
        slots[w.size()].push_back(w);
        for (char c : w)
            file += c == kLetterClass  ? "\\a"
                    : c == kDigitClass ? "\\d"
                    : c == kAnyClass   ? "\\c"
                                       : std::string(1, c);
        file += "\n";
    }
    for (auto& slot : slots) std::sort(slot.begin(), slot.end());
    LoadMain(s, file);
    for (int32_t k = 0; k < 1500; ++k) {
        std::string w = k % 4 == 0 ? slots[1 + random() % 9].empty()
                                         ? randomWord(12, 3)
                                         : slots[1 + random() % 9].front()
                                   : randomWord(12, 3);
        if (k % 4 == 0 && !w.empty()) w[random() % w.size()] = letters[random() % 10];
        std::string expected, out;
        const int32_t similarity = LiteralCorrection(slots, w, &expected);
        ASSERT_EQ(CorrectWord(w, &out), similarity) << w;
        ASSERT_EQ(out, expected) << w;
    }
    LoadSubstitutionCosts(nullptr);
    FreeWordLists("*");
}

TEST(Words, LongLinesAndWordsAreSkippedNotStored) {
    Scratch s;
    FreeWordLists("*");
    LoadMain(s, std::string(79, 'W') + "\n" + std::string(80, 'V') + "\n" + std::string(600, 'Q') +
                    "\nOK\n");
    EXPECT_EQ(SlotWordCount(), 2) << "79 fits, longer words have no slot";
}

TEST(Words, CostFileLinesOverrideTheDefaults) {
    Scratch s;
    OpenFile f(s.File("costs.txt", "S(O,Q)=85\nS(A,B)=150\nD(\\c)=0\nI(\\ )=50\nnonsense\n"));
    LoadSubstitutionCosts(f.f);
    EXPECT_EQ(SubstitutionCost('O', 'Q'), 15);
    EXPECT_EQ(SubstitutionCost('B', 'A'), 0);
    EXPECT_EQ(DeletionCost('X'), 100);
    EXPECT_EQ(DeletionCost(' '), 100);
    EXPECT_EQ(InsertionCost(' '), 50);
    EXPECT_EQ(SubstitutionCost('0', 'O'), 0) << "look-alikes stay";
    LoadSubstitutionCosts(nullptr);
    EXPECT_EQ(DeletionCost(' '), 10);
}

TEST(Words, TrainingListRoundTripsClassCodesAndSkipsKnownWords) {
    Scratch s;
    FreeWordLists("*");
    const std::string path = s.File("train.txt", "BOLT\n");
    int32_t flags[1] = {-1};
    char* names[1] = {const_cast<char*>(path.c_str())};
    ASSERT_EQ(reditOpTextWordInit(1, names, flags, 0, nullptr), 0);
    EXPECT_EQ(flags[0], 0);
    char bolt[] = "BOLT.";
    EXPECT_EQ(AddWord(bolt, path.c_str()), 1);
    char coded[] = "\\d\\aX";
    EXPECT_EQ(AddWord(coded, path.c_str()), 1);
    int32_t count = 0;
    ASSERT_EQ(reditOpTextWordSave(&count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Contents(path), "BOLT\n\\d\\aX\n");
    std::string out;
    EXPECT_EQ(CorrectWord("7QX", &out), 100) << "the named list matches by class";
}

TEST(Words, InitialisingAgainRebuildsAndReportsMissingFiles) {
    Scratch s;
    FreeWordLists("*");
    const std::string a = s.File("a.txt", "ALPHA\n"), b = s.File("b.txt", "BRAVO\n");
    const std::string missingFolder = s.Path("no/such.txt");
    char* both[2] = {const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str())};
    int32_t flags[2] = {};
    ASSERT_EQ(reditOpTextWordInit(2, both, flags, -1, nullptr), 0);
    EXPECT_EQ(SlotWordCount(), 2);
    char* onlyB[2] = {const_cast<char*>(b.c_str()), const_cast<char*>(missingFolder.c_str())};
    EXPECT_EQ(reditOpTextWordInit(2, onlyB, flags, -1, nullptr), 19);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(SlotWordCount(), 1) << "the removed dictionary's words are gone";
    std::string out;
    EXPECT_LT(CorrectWord("ALPHA", &out), 100);
    EXPECT_EQ(out, "BRAVO");
    const std::string created = s.Path("new.txt");
    char* fresh[1] = {const_cast<char*>(created.c_str())};
    EXPECT_EQ(reditOpTextWordInit(1, fresh, flags, -1, nullptr), 0);
    EXPECT_TRUE(std::filesystem::exists(created)) << "a missing list is created empty";
    EXPECT_EQ(reditOpTextWordInit(0, nullptr, nullptr, -1, nullptr), 0);
    EXPECT_EQ(SlotWordCount(), 0);
    int32_t count = -1;
    EXPECT_EQ(reditOpTextWordSave(&count), 0) << "no training list: nothing to do";
}

// A list that may be read but not written is loaded (a shipped list in a folder the user may not
// write). The super-user may write any file, so for them there is nothing to show.
TEST(Words, AListThatCannotBeWrittenIsReadAllTheSame) {
    Scratch s;
    const std::string readOnly = s.File("shipped.txt", "ALPHA\n");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    if (OpenFile(readOnly, "a+").f) GTEST_SKIP() << "file modes do not bind this user";
    FreeWordLists("*");
    char* names[1] = {const_cast<char*>(readOnly.c_str())};
    int32_t flags[1] = {};
    EXPECT_EQ(reditOpTextWordInit(1, names, flags, -1, nullptr), 0);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(SlotWordCount(), 1);
    EXPECT_EQ(reditOpTextWordInit(0, nullptr, nullptr, -1, nullptr), 0);
}

TEST(Words, AFailedSaveReportsAndKeepsTheFile) {
    Scratch s;
    FreeWordLists("*");
    const std::string path = s.File("train.txt", "ONE\n");
    char* names[1] = {const_cast<char*>(path.c_str())};
    int32_t flags[1] = {};
    ASSERT_EQ(reditOpTextWordInit(1, names, flags, 0, nullptr), 0);
    char two[] = "TWO";
    AddWord(two, path.c_str());
    // The list's file has become a folder holding a file: it cannot be replaced.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    std::ofstream(std::filesystem::path(path) / "inside") << "kept";
    int32_t count = 0;
    EXPECT_EQ(reditOpTextWordSave(&count), 6) << "a failed open is a failure";
    EXPECT_EQ(Contents((std::filesystem::path(path) / "inside").string()), "kept");
}

#if defined(ZUN_TEST_WORD_LIST) && defined(ZUN_TEST_WORD_COSTS)
// The shipped word list and costs in place of any loaded before.
void LoadShippedList() {
    FreeWordLists("*");
    OpenFile costs(ZUN_TEST_WORD_COSTS);
    ASSERT_NE(costs.f, nullptr);
    LoadSubstitutionCosts(costs.f);
    OpenFile words(ZUN_TEST_WORD_LIST);
    ASSERT_NE(words.f, nullptr);
    ASSERT_EQ(LoadWordList(words.f, nullptr), 0);
}

// The similarity from which the example takes a correction (every word is taken without a
// question from 1 on).
constexpr int32_t kTaken = 94;

// The shipped word list and costs, as the example reads pages with them: a word whose small
// letters read as capitals or whose l and i read as strokes comes back as written, in its small
// letters also when only its round letters (o s v w ...) read as capitals and the rest would fit
// the word in capitals as well; a point that the dot of an i put inside a word is left out; a
// number stays a number however much a digit looks like a letter, and a steel grade or a part
// number keeps its letter, while a digit of a dimension note read as a letter comes back; a word
// in capitals stays in capitals, and a word the list does not hold, however long, stays as read
// without a question.
TEST(Words, TheShippedListMendsCaseAndStrokesAndLeavesNumbersAlone) {
    ASSERT_NO_FATAL_FAILURE(LoadShippedList());
    const std::pair<const char*, const char*> cases[] = {{"CIOSe", "close"},
                                                         {"hOIeS", "holes"},
                                                         {"heIIO", "hello"},
                                                         {"WOrId", "world"},
                                                         {"SECTION", "SECTION"},
                                                         {"SECTI0N", "SECTION"},
                                                         {"SCALE", "SCALE"},
                                                         {"50", "50"},
                                                         {"SO", "SO"},
                                                         {"1O.5", "10.5"},
                                                         {"0.75", "0.75"},
                                                         {"-12.5", "-12.5"},
                                                         {"XQZ", "XQZ"},
                                                         {"R3.5", "R3.5"},
                                                         {"R793.62", "R793.62"},
                                                         {"P100023456", "P100023456"},
                                                         {"S355", "S355"},
                                                         {"OVer", "over"},
                                                         {"SeCt.IOn", "section"},
                                                         {"rad.IuS", "radius"},
                                                         {"R1.2S", "R1.25"},
                                                         {"(12.S)", "(12.5)"},
                                                         {"M1O", "M10"},
                                                         {"QXJZWQXJZWQXJZWQXJZWQXJZWQXJZW", ""}};
    for (const auto& [read, expected] : cases) {
        std::string corrected;
        const int32_t similarity = CorrectWord(read, &corrected);
        EXPECT_GE(similarity, 1) << read;
        EXPECT_EQ(similarity >= kTaken ? corrected : std::string(read), *expected ? expected : read)
            << read << " -> " << corrected << " at " << similarity;
    }
    FreeWordLists("*");
    LoadSubstitutionCosts(nullptr);
}

// The dot of an i cuts a word after its last tall letter before the i, and the shipped list
// holds the pieces such cuts make, so that each comes back in its small letters as the whole
// word does; a piece read in capitals stays in capitals, as does a word of capitals, and a piece
// of a listed word never takes the place of a number or of a word of the list.
TEST(Words, TheShippedListHoldsThePiecesTheDotsCutWordsInto) {
    ASSERT_NO_FATAL_FAILURE(LoadShippedList());
    const std::pair<const char*, const char*> cases[] = {
        {"rOm", "rom"},         {"Oth", "oth"},       {"erWiSe", "erwise"}, {"iXing", "ixing"},
        {"Surf", "surf"},       {"aCe", "ace"},       {"rIII", "rill"},     {"ROM", "ROM"},
        {"SECTION", "SECTION"}, {"detail", "detail"}, {"1O.5", "10.5"},     {"-12.5", "-12.5"},
        {"50", "50"},           {"SO", "SO"}};
    for (const auto& [read, expected] : cases) {
        std::string corrected;
        const int32_t similarity = CorrectWord(read, &corrected);
        EXPECT_EQ(similarity >= kTaken ? corrected : std::string(read), expected)
            << read << " -> " << corrected << " at " << similarity;
    }
    FreeWordLists("*");
    LoadSubstitutionCosts(nullptr);
}
#endif

}  // namespace
