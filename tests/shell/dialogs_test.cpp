// The module's dialogs through the host's dialog facility, answered from a scripted console.
#include <cmath>
#include <string>

#include "image/image_geometry.h"
#include "shell/database_helpers.h"
#include "shell/dialog_file.h"
#include "shell/dialog_options.h"
#include "shell/message_boxes.h"
#include "shell/other_dialogs.h"
#include "shell/pen_dialogs.h"
#include "shell/settings.h"
#include "shell/vectorize_dialog.h"
#include "shell_fixture.h"

namespace {

class Dialogs : public shell_test::ShellSession {
protected:
    void SetUp() override {
        ShellSession::SetUp();
        SetConfigurationDefaults(CurrentSettings());
        ASSERT_EQ(LoadDialogFile(), 1);
    }
    // The console's transcript and refusals, for failure messages.
    std::string Transcript() const {
        std::wstring all = console_.Transcript();
        for (const auto& refusal : console_.Refusals()) all += L"\nREFUSED " + refusal;
        return std::string(all.begin(), all.end());
    }
    bool Shown(const std::wstring& text) const {
        return console_.Transcript().find(text) != std::wstring::npos;
    }
};

// An unrotated image of 200 pixels per drawing unit.
void LoadImageOf200PixelsPerUnit() {
    auto* image = new AcDbRasterImage();
    image->zunSetImageSize(AcGeVector2d(100, 100));
    image->setOrientation(AcGePoint3d(), AcGeVector3d(0.5, 0, 0), AcGeVector3d(0, 0.5, 0));
    AcDbObjectId id;
    AddEntityToModelSpace(&id, image);
    image->close();
    ASSERT_EQ(LoadImageGeometry(id), 1);
}

TEST(DialogText, ParseDecimalTakesOnlyUnsignedDecimals) {
    struct Case {
        const wchar_t* text;
        double value;
    } cases[] = {{L"12.5", 12.5}, {L"1.2.3", 0}, {L"-1", 0}, {L"1e3", 0},
                 {L"abc", 0},     {L"", 0},      {L".", 0},  {L"7", 7}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.value) << c.text;
}

TEST_F(Dialogs, YesNoCancelBoxesAnswerAsTheirButtons) {
    int32_t answer = 5;
    AnswerDialogs({L"cancel", L"no", L"yes"});
    EXPECT_EQ(AskYesNoCancel(L"Save?", &answer), 0);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(AskYesNoCancel(L"Save?", &answer), 1);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(AskYesNoCancel(L"Save?", &answer), 1);
    EXPECT_EQ(answer, 1);
    answer = 7;
    AnswerDialogs({L"cancel"});
    EXPECT_EQ(AskOkCancel(L"Go on?", &answer), 1);
    EXPECT_EQ(answer, 0);
}

TEST_F(Dialogs, AnUnknownKindOpensNothingAndCancelStoresNothing) {
    double width = 1;
    EXPECT_EQ(RasterConvertDialog(3, &width, kFirstOpening), 0);
    EXPECT_TRUE(console_.Transcript().empty());
    AnswerDialogs({L"press arrowheads", L"press contour", L"smooth_indx = 4", L"cancel"});
    EXPECT_EQ(RasterConvertDialog(kVectorizeLines, &width, kFirstOpening), 0);
    EXPECT_EQ(VectorizeOptions().VectorizeArrowheads, 0);
    EXPECT_EQ(VectorizeOptions().VectorizeContourMode, 0);
    EXPECT_EQ(VectorizeOptions().VectorizeSmoothing, 2);
    AnswerDialogs({L"press arrowheads", L"press contour", L"accept"});
    EXPECT_EQ(RasterConvertDialog(kVectorizeLines, &width, kFirstOpening), 1);
    EXPECT_EQ(VectorizeOptions().VectorizeArrowheads, 1);
    EXPECT_EQ(VectorizeOptions().VectorizeContourMode, 1);
}

TEST_F(Dialogs, AMeasuredWidthReopensTheSmoothingDialogAndIsNotStoredAsTheMode) {
    double width = 0.25;
    AnswerDialogs({L"press box"});
    EXPECT_EQ(RasterConvertDialog(kVectorizeSmooth, &width, kFirstOpening),
              kStatusFixedWidthWindow);
    width = 2;  // the shorter side of the window the driver asked for
    AnswerDialogs({L"accept"});
    EXPECT_EQ(RasterConvertDialog(kVectorizeSmooth, &width, kAfterOtherPick), 1);
    EXPECT_TRUE(Shown(L"2.000"));
    EXPECT_EQ(VectorizeOptions().VectorizeWidthMode, kWidthMeasuredWindow);
    EXPECT_DOUBLE_EQ(width, 2);
    // The next command starts with the typed-width mode.
    AnswerDialogs({L"accept"});
    EXPECT_EQ(RasterConvertDialog(kVectorizeSmooth, &width, kFirstOpening), 1);
    EXPECT_EQ(VectorizeOptions().VectorizeWidthMode, kWidthFixedTyped);
}

TEST_F(Dialogs, ABadSmoothingIndexPutsBackTheStoredOne) {
    double width = 0;
    AnswerDialogs({L"press contour", L"smooth_indx = 5", L"smooth_indx = 0", L"ok", L"accept"});
    EXPECT_EQ(RasterConvertDialog(kVectorizeEdges, &width, kFirstOpening), 1);
    EXPECT_TRUE(Shown(L"That is not a valid number.")) << Transcript();
    EXPECT_EQ(VectorizeOptions().VectorizeSmoothing, 2);
}

TEST_F(Dialogs, TheGapJumpIsShownInDrawingUnitsAndStoredInPixels) {
    LoadImageOf200PixelsPerUnit();
    double width = 0;
    AnswerDialogs({L"gapjump = 0.5", L"accept"});
    EXPECT_EQ(RasterConvertDialog(kVectorizeLines, &width, kFirstOpening), 1);
    EXPECT_TRUE(Shown(L"0.090"));
    EXPECT_TRUE(Shown(L"0.500"));
    EXPECT_EQ(SettingsGlobals().vectorizeValue, 100);
}

TEST_F(Dialogs, PenEditsReachTheSettingsOnlyWhenBothDialogsAreAccepted) {
    CurrentSettings().units = 2;
    const double before = CurrentSettings().pens[2].width;
    double width = 0;
    AnswerDialogs({L"press by_width", L"press size_table", L"width_select = 2", L"p_width = 0.5",
                   L"accept", L"cancel"});
    EXPECT_EQ(RasterConvertDialog(kVectorizeLines, &width, kFirstOpening), 0);
    EXPECT_DOUBLE_EQ(CurrentSettings().pens[2].width, before);
    AnswerDialogs({L"press by_width", L"press size_table", L"width_select = 2", L"p_width = 0",
                   L"ok", L"p_width = 0.5", L"accept", L"accept"});
    EXPECT_EQ(RasterConvertDialog(kVectorizeLines, &width, kFirstOpening), 1);
    EXPECT_DOUBLE_EQ(CurrentSettings().pens[2].width, 0.5 / 25.4);
    EXPECT_TRUE(Shown(L"0.762"));  // the refused width put back in millimetres
}

TEST_F(Dialogs, ColoursComeFromPalettesNumbersNamesAndStandardTiles) {
    struct Case {
        std::vector<std::wstring> answers;
        int32_t colour;
    } cases[] = {
        {{L"press hiside 0 0", L"accept"}, 18},  {{L"press loside 383 79", L"accept"}, 249},
        {{L"color_edit = green", L"accept"}, 3}, {{L"color_edit = 300", L"ok", L"accept"}, 7},
        {{L"color_edit = 0", L"accept"}, 0},     {{L"press 005", L"accept"}, 5}};
    for (const Case& c : cases) {
        AnswerDialogs(c.answers);
        int32_t colour = -1, status = -1;
        EXPECT_EQ(ColorDialog(7, &colour, &status, 0), 1);
        EXPECT_EQ(colour, c.colour) << c.answers[0];
        EXPECT_EQ(status, 1);
    }
}

TEST_F(Dialogs, RasterizeCheckBoxesStartFromTheirStoredState) {
    RasterizeOptions().RasterizeShxText = 0;
    SettingsGlobals().rasterizeFlag = 0;
    double width = 0.3;
    AnswerDialogs({L"press ttf_linewidth_checkbox", L"accept"});
    EXPECT_EQ(RasterizeDialog(&width), 1);
    EXPECT_EQ(RasterizeOptions().RasterizeShxText, 0);
    EXPECT_EQ(SettingsGlobals().rasterizeFlag, 0);
    EXPECT_EQ(RasterizeOptions().RasterizeTtfLineWidth, 1);
    AnswerDialogs({L"press pick"});
    EXPECT_EQ(RasterizeDialog(&width), kStatusMeasurePick);
    EXPECT_EQ(VectorizeOptions().UseStoredWidthMode, 0);
}

TEST_F(Dialogs, ElevationSaveQuestionAndEdgeChoice) {
    AnswerDialogs({L"c_int = 12.347", L"accept"});
    EXPECT_EQ(ElevationDialog(), 1);
    EXPECT_TRUE(Shown(L"12.35"));
    EXPECT_DOUBLE_EQ(OtherDialogs().ContourInterval, 12.347);

    EXPECT_STREQ(SaveQuestionDialogName(40), L"dyesnosave40");
    EXPECT_STREQ(SaveQuestionDialogName(41), L"dyesnosave55");
    EXPECT_STREQ(SaveQuestionDialogName(200), L"dyesnosave150");
    int32_t answer = 9;
    AnswerDialogs({L"press deny"});
    EXPECT_EQ(YesNoSaveDialog(L"Save plan.tif?", L"It has changed.", &answer), 1);
    EXPECT_EQ(answer, 0);
    answer = 9;
    AnswerDialogs({L"cancel"});
    EXPECT_EQ(YesNoSaveDialog(L"Save plan.tif?", L"It has changed.", &answer), 0);
    EXPECT_EQ(answer, 0);

    int32_t choice = -1;
    AnswerDialogs({L"press vector_edge", L"cancel"});
    EXPECT_EQ(EdgeDetectDialog(&choice), 0);
    EXPECT_EQ(choice, 0);  // the choice takes effect at once
}

// The colours past the eight named ones are shown by their numbers; a number outside the table
// has no name.
TEST_F(Dialogs, ColoursPastTheNamedOnesAreShownByTheirNumbers) {
    EXPECT_STREQ(ColourName(0), GetDlgPrompt(2));
    EXPECT_STREQ(ColourName(7), GetDlgPrompt(9));
    for (int32_t colour = 8; colour < kColourCount; ++colour)
        EXPECT_EQ(ColourName(colour), std::to_wstring(colour));
    EXPECT_STREQ(ColourName(kColourCount), L"");
    EXPECT_STREQ(ColourName(-1), L"");
}

class NoDialogFile : public shell_test::ShellSession {};

TEST_F(NoDialogFile, AFailedDialogFileLoadMakesEveryDialogReportItsName) {
    zun::ui::SetDialogSearchFolders({"/nonexistent-support-folder"});
    EXPECT_EQ(LoadDialogFile(), 0);
    EXPECT_TRUE(Printed("Cannot load the dialog file qova.dcl\n"));  // a line of its own
    EXPECT_EQ(ElevationDialog(), 0);
    EXPECT_TRUE(Printed("Cannot open the dialog \"cinfo\""));
}

}  // namespace

namespace {

// Every dialog the module opens is in the dialog file, and opens.
TEST_F(Dialogs, EveryDialogOfTheModuleOpensFromTheFile) {
    for (const wchar_t* name :
         {L"rasterconvert", L"rastersmooth", L"edgeconvert", L"pensize_table", L"Rcolordialog",
          L"Hcolordialog", L"rasterize", L"cinfo", L"edgedetect", L"dyesnosave40", L"dyesnosave55",
          L"dyesnosave70", L"dyesnosave85", L"dyesnosave100", L"dyesnosave150", L"textTrain",
          L"TextTrainChars", L"TextTrainOrient"}) {
        ads_hdlg dialog = OpenModuleDialog(name, QuotedDialogName(name));
        ASSERT_NE(dialog, nullptr) << zun::ui::LastDialogError();
        int status = -1;
        ads_start_dialog(dialog, &status);  // no answers: cancelled
        EXPECT_EQ(status, 0);
    }
}

}  // namespace
