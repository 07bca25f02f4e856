// The recognition operations through RasterEdit: training from picked characters, saving and
// reading the classifier back, converting a picked page and what happens to its raster.
#include <cstring>

#include "test_support.h"
#include "toolkit/kestrix/edit/edit_test_support.h"
#include "toolkit/recognition/recognition.h"

namespace {

using namespace edit_test;
using namespace zun::recognition;
using recognition_test::Font;
using recognition_test::kAdvance;
using recognition_test::kScale;
using recognition_test::Scratch;

void DrawText(Bitmap& b, const std::string& text, int32_t x, int32_t y) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        const auto& rows = Font().at(text[i]);
        for (int32_t r = 0; r < 7; ++r)
            for (int32_t c = 0; c < 5; ++c)
                if (rows[r][c] == '#')
                    for (int32_t dy = 0; dy < kScale; ++dy)
                        for (int32_t dx = 0; dx < kScale; ++dx)
                            b.at(x + int32_t(i) * kAdvance + c * kScale + dx, y + r * kScale + dy) =
                                1;
    }
}

void PickAll(const Bitmap& page) {
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(0, 0, page.width - 1, page.height - 1);
    ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
}

std::vector<std::string> gStrings;
int32_t Collect(int32_t count, char** strings, double*, gPoint*, int32_t, int32_t) {
    for (int32_t i = 0; i < count; ++i) gStrings.push_back(strings[i]);
    return 1;
}

char gLabel = 0;
int32_t Train(int32_t, char* label, int32_t length, double*, double*, int32_t, DisplayFn region,
              DisplayFn, int32_t* train) {
    EXPECT_NE(region(50, 50, [](int32_t, int32_t, int32_t) {}), 0) << "the region shows";
    std::memset(label, 0, length);
    label[0] = gLabel;
    *train = 1;
    return 1;
}

int32_t CancelWord(const char*, const char*, const char*, char*, int32_t, double*, int32_t,
                   DisplayFn, DisplayFn, int32_t*) {
    return 0;
}

reditTextConvert Packet() {
    reditTextConvert p;
    p.spacesize = 1;
    p.maxSpaces = 1;
    p.minCharSize = 2;
    p.maxCharSize = 100;
    p.recogthresh = 100;
    p.wordhighsim = 100;
    p.callback = Collect;
    return p;
}

TEST(RecognitionOperations, TrainSaveReloadAndConvertAPickedPage) {
    Scratch s;
    const std::string path = s.File("user.icr", "");
    reditICROpen open;
    open.fileName = path.c_str();
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_OPEN, &open), 0);
    reditICRTrain on{open.fileID, 1};
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_TRAIN, &on), 0);
    int16_t upright[] = {0};
    reditICRInit init{upright, 1};
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_INIT, &init), 0);
    const std::string alphabet = "ABCEHLP124";
    for (char c : alphabet) {
        Bitmap one(120, 80);
        DrawText(one, std::string(1, c), 30, 20);
        LoadImage(one);
        PickAll(one);
        reditTextConvert p = Packet();
        p.ptrVerifyFunction = Train;
        gLabel = c;
        ASSERT_EQ(Edit(REDIT_CONVERT_TEXT, &p), 0);
    }
    reditICRSave save{path.c_str(), open.fileID, 0};
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_SAVE, &save), 0);
    EXPECT_EQ(save.numOfChars, int32_t(alphabet.size()));
    reditICRClose close{open.fileID};
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_CLOSE, &close), 0);
    EXPECT_EQ(close.fileID, -1);
    EXPECT_EQ(Edit(REDIT_TEXT_ICR_CLOSE, &close), 24);

    ASSERT_EQ(Edit(REDIT_TEXT_ICR_OPEN, &open), 0);
    EXPECT_EQ(open.numOfChars, int32_t(alphabet.size()));
    Bitmap page(400, 200);
    DrawText(page, "BALL 12", 30, 40);
    DrawText(page, "HELP 4C", 30, 120);

    // A cancelled word check fails the conversion: the raster stays.
    LoadImage(page);
    PickAll(page);
    reditTextConvert cancelled = Packet();
    cancelled.delraster = 1;
    cancelled.wordflag = 1;
    cancelled.wordhighsim = 100;
    cancelled.ptrWordVerifyFunction = CancelWord;
    gStrings.clear();
    EXPECT_EQ(Edit(REDIT_CONVERT_TEXT, &cancelled), 0);
    EXPECT_TRUE(gStrings.empty());
    EXPECT_EQ(Current(), page);

    // Recognised with delraster: the text becomes strings and leaves the picture.
    LoadImage(page);
    PickAll(page);
    reditTextConvert convert = Packet();
    convert.recogthresh = 0;
    convert.delraster = 1;
    gStrings.clear();
    ASSERT_EQ(Edit(REDIT_CONVERT_TEXT, &convert), 0);
    EXPECT_EQ(gStrings, (std::vector<std::string>{"BALL 12", "HELP 4C"}));
    EXPECT_EQ(Current().Count(), 0);
}

#ifdef ZUN_TEST_CLASSIFIER
// A user's own classifier adds to the shipped one: a mark the shipped classifier has never seen
// (a square with a point hung from its top side) is taught once into the user's file, and after
// both files are opened again it reads as what the user named it.
TEST(RecognitionOperations, AUsersTrainingAddsToTheShippedClassifier) {
    Scratch s;
    Bitmap page(160, 160);
    for (int32_t i = 40; i < 120; ++i)
        for (int32_t t = 0; t < 6; ++t) {
            page.at(i, 40 + t) = page.at(i, 114 + t) = 1;
            page.at(40 + t, i) = page.at(114 + t, i) = 1;
        }
    for (int32_t y = 46; y < 88; ++y)
        for (int32_t x = 72; x < 88; ++x) page.at(x, y) = y >= 72 || (x >= 78 && x < 82);
    int16_t upright[] = {0};
    reditICRInit init{upright, 1};
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_INIT, &init), 0);
    const auto read = [&](const char* label) {
        LoadImage(page);
        PickAll(page);
        reditTextConvert p = Packet();
        p.maxCharSize = 200;
        p.recogthresh = 0;
        if (label) {
            p.recogthresh = 100;  // asks about every character, so that it can be trained
            p.ptrVerifyFunction = Train;
            gLabel = *label;
        }
        gStrings.clear();
        EXPECT_EQ(Edit(REDIT_CONVERT_TEXT, &p), 0);
        return gStrings;
    };
    const std::string user = s.File("user.icr", "");
    reditICROpen shipped;
    shipped.fileName = ZUN_TEST_CLASSIFIER;
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_OPEN, &shipped), 0);
    EXPECT_GT(shipped.numOfChars, 1000);
    const int32_t shippedPatterns = shipped.numOfChars;
    reditICROpen own;
    own.fileName = user.c_str();
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_OPEN, &own), 0);
    reditICRTrain on{own.fileID, 1};
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_TRAIN, &on), 0);
    ASSERT_EQ(read(nullptr).size(), 1u);
    EXPECT_NE(read(nullptr)[0], "&") << "the shipped classifier knows no ampersand";
    read("&");
    reditICRSave save{user.c_str(), own.fileID, 0};
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_SAVE, &save), 0);
    EXPECT_EQ(save.numOfChars, 1);
    for (const reditICROpen* open : {&shipped, &own}) {
        reditICRClose close{open->fileID};
        ASSERT_EQ(Edit(REDIT_TEXT_ICR_CLOSE, &close), 0);
    }
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_OPEN, &shipped), 0);
    EXPECT_EQ(shipped.numOfChars, shippedPatterns) << "the shipped file is not written";
    ASSERT_EQ(Edit(REDIT_TEXT_ICR_OPEN, &own), 0);
    EXPECT_EQ(read(nullptr), std::vector<std::string>{"&"});
}
#endif

TEST(RecognitionOperations, SetUpOperationsWithNothingToDo) {
    reditTextWordSave words;
    EXPECT_EQ(Edit(REDIT_TEXT_WORD_SAVE, &words), 0) << "no training list";
    reditTextTouchInit touch;
    EXPECT_EQ(Edit(REDIT_TEXT_TOUCH_INIT, &touch), REDIT_NO_FILE) << "splitting off";
    reditTextWordInit none;
    EXPECT_EQ(Edit(REDIT_TEXT_WORD_INIT, &none), 0);
    reditICROpen open;
    EXPECT_EQ(Edit(REDIT_TEXT_ICR_OPEN, &open), REDIT_NO_FILE);
    EXPECT_EQ(open.failureReason, 16);
}

}  // namespace
