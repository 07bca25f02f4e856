// The training dialogs with the module's dialog file, and the verify callbacks: what they show,
// what they hand back to the engine and what they leave alone.
#include <gtest/gtest.h>

#include <cstring>

#include "image/image_geometry.h"
#include "platform/ui/console.h"
#include "platform/ui/dcl.h"
#include "recognition/recognition_frontend.h"

namespace {

using namespace zun::recognition::frontend;
using zun::recognition::kVerifyMayTrain;
using zun::recognition::kVerifyReview;
using zun::ui::ScopedConsole;
using zun::ui::ScriptedConsole;

int DialogFile() {
    static int id = -1;
    if (id < 0) {
        EXPECT_EQ(ads_load_dialog(ZUN_DIALOG_FILE, &id), zun::ui::kDclNormal);
    }
    return id;
}

struct TrainAnswer {
    int32_t result = 0;
    std::vector<int16_t> orientations;
    std::vector<std::wstring> characters;
};

TrainAnswer RunTrainDialog(std::vector<std::wstring> answers) {
    ScriptedConsole console(std::move(answers));
    ScopedConsole scope(console);
    TrainAnswer a;
    int32_t confirmed = 0, orientationCount = 0, characterCount = 0;
    int16_t* orientations = nullptr;
    wchar_t** characters = nullptr;
    a.result = ShowTextTrainDialog(DialogFile(), &confirmed, &orientationCount, &orientations,
                                   &characterCount, &characters);
    for (int32_t i = 0; i < orientationCount; ++i) a.orientations.push_back(orientations[i]);
    for (int32_t i = 0; i < characterCount; ++i) a.characters.push_back(characters[i]);
    EXPECT_TRUE(console.Refusals().empty()) << console.Transcript();
    return a;
}

std::vector<std::wstring> AddChar(const std::wstring& c) {
    return {L"editSearchChar = " + c, L"press buttonAddChar"};
}

TEST(TrainDialog, EditsTheCharacterListAndHandsItOutOnlyWhenItsFilterIsOn) {
    Frontend() = FrontendState{};
    std::vector<std::wstring> answers = {L"toggleCharacters = 1", L"press buttonEditCharList"};
    for (const wchar_t* c : {L"A", L"B", L"C"}) {
        auto add = AddChar(c);
        answers.insert(answers.end(), add.begin(), add.end());
    }
    answers.insert(answers.end(), {L"listChars = 0", L"press buttonDeleteChar"});
    for (const wchar_t* c : {L"C", L"D", L"ABCDEFGHIJ"}) {
        auto add = AddChar(c);
        answers.insert(answers.end(), add.begin(), add.end());
    }
    answers.insert(answers.end(), {L"accept", L"accept"});
    TrainAnswer a = RunTrainDialog(answers);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.characters, (std::vector<std::wstring>{L"B", L"C", L"D", L"ABCDEFGH"}));
    EXPECT_TRUE(a.orientations.empty());

    // Full at fifteen; with the filter off nothing is handed out, the list is kept.
    std::vector<std::wstring> more = {L"press buttonEditCharList"};
    for (int32_t i = 0; i < 12; ++i) {
        auto add = AddChar(std::wstring(1, wchar_t(L'a' + i)));
        more.insert(more.end(), add.begin(), add.end());
    }
    more.insert(more.end(), {L"accept", L"toggleCharacters = 0", L"accept"});
    a = RunTrainDialog(more);
    EXPECT_TRUE(a.characters.empty());
    EXPECT_EQ(Frontend().training.trainCharList.size(), 15u);
    EXPECT_EQ(Frontend().training.trainCharList.back(), L"k");
}

TEST(TrainDialog, OrientationsAreListedAsTypedAndHandedOutAsDegrees) {
    Frontend() = FrontendState{};
    std::vector<std::wstring> answers = {L"toggleOrient = 1", L"press buttonEditOrientList"};
    for (const wchar_t* d : {L"450", L"-90", L"30.7"})
        answers.insert(answers.end(),
                       {std::wstring(L"editSearchOrient = ") + d, L"press buttonAddOrient"});
    answers.insert(answers.end(), {L"accept", L"accept"});
    TrainAnswer a = RunTrainDialog(answers);
    EXPECT_EQ(Frontend().training.trainOrientList,
              (std::vector<std::wstring>{L"450.00", L"-90.00", L"30.70"}));
    EXPECT_EQ(a.orientations, (std::vector<int16_t>{90, 270, 30}));
    a = RunTrainDialog({L"toggleOrient = 0", L"accept"});
    EXPECT_TRUE(a.orientations.empty());
    EXPECT_EQ(RunTrainDialog({L"cancel"}).result, 0);
}

// A display function that draws an L: a column and a foot.
int32_t DrawL(int32_t width, int32_t height, zun::kestrix::rastRunSinkFn run) {
    for (int32_t y = height / 4; y < height / 2; ++y) run(width / 4, width / 4 + 3, y);
    for (int32_t y = height / 2; y < height / 2 + 4; ++y) run(width / 4, width / 2, y);
    return 1;
}

TEST(VerifyCharacter, ShowsTheGlyphAndLeavesAnUneditedHeightExact) {
    BindPixelFrame();
    ImageGeometry().modelToPixel = AcGeMatrix3d::scaling(200);  // 200 pixels a drawing unit
    Frontend() = FrontendState{};
    for (double pixels = 1; pixels <= 100; ++pixels) {
        ScriptedConsole console({L"accept"});
        ScopedConsole scope(console);
        char label[9] = "A";
        double height = pixels, orientation = 0;
        int32_t train = 0;
        ASSERT_EQ(VerifyCharacterCallback(kVerifyMayTrain, label, 8, &height, &orientation, 40,
                                          DrawL, DrawL, &train),
                  1);
        EXPECT_EQ(height, pixels);
        if (pixels == 1) {
            EXPECT_NE(console.Transcript().find(L"#####"), std::wstring::npos)
                << console.Transcript();
        }
    }
    ScriptedConsole console({L"label = 8", L"height = 0.1", L"train = 1", L"accept"});
    ScopedConsole scope(console);
    char label[9] = "B";
    double height = 14, orientation = 0;
    int32_t train = 0;
    EXPECT_EQ(VerifyCharacterCallback(kVerifyMayTrain, label, 8, &height, &orientation, 40, DrawL,
                                      DrawL, &train),
              1);
    EXPECT_STREQ(label, "8");
    EXPECT_DOUBLE_EQ(height, 20);
    EXPECT_EQ(train, 1);
}

TEST(VerifyCharacter, CancelHandsNothingBack) {
    ScriptedConsole console({L"label = Z", L"cancel"});
    ScopedConsole scope(console);
    char label[9] = "A";
    double height = 10, orientation = 0;
    int32_t train = 0;
    EXPECT_EQ(VerifyCharacterCallback(kVerifyReview, label, 8, &height, &orientation, 40, DrawL,
                                      DrawL, &train),
              0);
    EXPECT_STREQ(label, "A");
}

TEST(VerifyWord, WithoutATrainingListIgnoreGivesTheProposedWord) {
    ScriptedConsole console({L"label = BOLT", L"ignore"});
    ScopedConsole scope(console);
    char answer[80] = {};
    double orientation = 0;
    int32_t train = 0;
    EXPECT_LT(VerifyWordCallback("B0LTS", "BOLTS", "BOLTS", answer, 80, &orientation, 80, DrawL,
                                 DrawL, &train),
              0);
    EXPECT_STREQ(answer, "BOLTS");
    EXPECT_EQ(train, 0);
    EXPECT_EQ(console.Transcript().find(L"train ="), std::wstring::npos) << "mode 2: no training";
}

TEST(VerifyWord, AnEditedWordIsHandedBackAndMayBeTrained) {
    ScriptedConsole console({L"label = BOLT", L"train = 1", L"accept"});
    ScopedConsole scope(console);
    char answer[80] = {};
    double orientation = 0;
    int32_t train = 1;
    EXPECT_GT(VerifyWordCallback("B0LTS", "BOLTS", "BOLTS", answer, 80, &orientation, 80, DrawL,
                                 DrawL, &train),
              0);
    EXPECT_STREQ(answer, "BOLT");
    EXPECT_EQ(train, 1);
}

}  // namespace
