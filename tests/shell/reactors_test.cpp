// The editor reactor's rules for saves, the quit flag and "lastsave".
#include <gtest/gtest.h>

#include "platform/cad/editor.h"
#include "shell/reactors.h"
#include "shell/saver.h"
#include "shell/settings.h"
#include "shell_test_support.h"

namespace {

class SaveWatchTest : public testing::Test {
protected:
    void SetUp() override {
        zun::cad::RegisterHostServices();
        shell_test::LoadModulePrompts();
        RegisterSaverClass();
        acrxRegisterService(kSaverService);
        acDocManager->New();
        InstallSaveWatch();
        watch_ = TheSaveWatch();
        ASSERT_TRUE(watch_);
    }
    void TearDown() override {
        RemoveSaveWatch();
        delete acrxServiceDictionary()->remove(kSaverService);
        DeleteSaverClass();
    }
    static bool HasSaverEntry() {
        AcDbDictionary* dictionary = nullptr;
        if (acdbCurDwg()->getNamedObjectsDictionary(dictionary, AcDb::kForRead) != Acad::eOk)
            return false;
        const bool has = dictionary->has(kSaverKey);
        dictionary->close();
        return has;
    }
    SaveWatch* watch_ = nullptr;
};

// Saves outside the save commands save images at their start, except automatic saves and files
// without an extension; every save carries a Saver while it runs.
TEST_F(SaveWatchTest, OnlyNamedNonAutomaticSavesSaveImagesAtTheirStart) {
    const struct {
        const wchar_t* file;
        bool message;
    } cases[] = {{L"plan.dxf", true}, {L"plan.SV$", false}, {L"plan.Sv$", false}, {L"plan", false}};
    for (const auto& c : cases) {
        auto& capture = shell_test::CaptureCommandLine();
        watch_->beginSave(acdbCurDwg(), c.file);
        EXPECT_EQ(capture.Text().find("Drawing saved in") != std::string::npos, c.message);
        EXPECT_TRUE(HasSaverEntry());
        watch_->saveComplete(acdbCurDwg(), c.file);
        EXPECT_FALSE(HasSaverEntry());
    }
    // Within a save command the images wait for the command's end, and are saved once.
    auto& capture = shell_test::CaptureCommandLine();
    watch_->commandWillStart(L"QSAVE");
    watch_->beginSave(acdbCurDwg(), L"plan.dxf");
    watch_->saveComplete(acdbCurDwg(), L"plan.dxf");
    EXPECT_EQ(capture.Text().find("Drawing saved in"), std::string::npos);
    watch_->commandEnded(L"QSAVE");
    const std::string& text = capture.Text();
    const auto first = text.find("Drawing saved in");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("Drawing saved in", first + 1), std::string::npos);
    // A skipped image save prints nothing at all.
    CurrentSettings().skipImageSave = 1;
    capture.Clear();
    watch_->commandWillStart(L"SAVE");
    watch_->commandEnded(L"SAVE");
    watch_->beginSave(acdbCurDwg(), L"other.dxf");
    CurrentSettings().skipImageSave = 0;
    EXPECT_EQ(capture.Text().find("Drawing saved in"), std::string::npos);
}

TEST_F(SaveWatchTest, ClosingWithDialogsOffSetsTheQuitFlagUntilTheNextCommandEnds) {
    watch_->commandEnded(L"CLOSE");
    EXPECT_EQ(IsQuitting(), 1);
    watch_->commandEnded(L"LINE");
    EXPECT_EQ(IsQuitting(), 0);
}

TEST_F(SaveWatchTest, LastSaveAnswersTheVersionUpTo32766) {
    auto& capture = shell_test::CaptureCommandLine();
    watch_->lastVersion = 32766;
    ASSERT_TRUE(zun::cad::CallLispExpression("(lastsave)"));
    EXPECT_NE(capture.Text().find("32766"), std::string::npos);
    capture.Clear();
    watch_->lastVersion = 32767;
    ASSERT_TRUE(zun::cad::CallLispExpression("(lastsave)"));
    EXPECT_NE(capture.Text().find("nil"), std::string::npos);
}

}  // namespace
