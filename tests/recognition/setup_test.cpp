// The recognition set-up: the dialog's record taken back into the settings and the front-end
// state, and a cancelled dialog that leaves the record as it was.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/ui/console.h"
#include "recognition/recognition_commands.h"
#include "recognition/recognition_frontend.h"
#include "recognition/recognition_setup_dialog.h"
#include "shell/settings.h"

namespace {

using namespace zun::recognition::frontend;
using zun::ui::RecognitionSetupRecord;
using zun::ui::ScopedConsole;
using zun::ui::ScriptedConsole;

wchar_t* Text(const wchar_t* text) {
    auto* copy = static_cast<wchar_t*>(std::calloc(std::wcslen(text) + 1, sizeof(wchar_t)));
    std::wcscpy(copy, text);
    return copy;
}

void Release(void* block) {
    std::free(block);
}

TEST(SetupDialog, CancelLeavesTheRecordAsItWas) {
    RecognitionSetupRecord record;
    record.minCharSize = 0.04;
    record.fileCount = 1;
    record.fileNames = static_cast<wchar_t**>(std::calloc(1, sizeof(wchar_t*)));
    record.fileNames[0] = Text(L"a.icr");
    record.orientations[0] = 1;
    RecognitionSetupRecord before;
    std::memcpy(&before, &record, sizeof record);
    ScriptedConsole console({L"minsize = 2", L"addfile b.icr", L"removefile 0",
                             L"orientations = 90", L"sizes = 0.2", L"names = O 0", L"cancel"});
    ScopedConsole scope(console);
    EXPECT_EQ(zun::ui::RunRecognitionSetupDialog(&record, nullptr, std::calloc, Release), 0);
    EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0);
    EXPECT_STREQ(record.fileNames[0], L"a.icr");
    EXPECT_TRUE(console.Refusals().empty());
    Release(record.fileNames[0]);
    Release(record.fileNames);
}

TEST(SetupDialog, RefusesValuesOutsideTheirRange) {
    RecognitionSetupRecord record;
    ScriptedConsole console({L"spacesize = 11", L"threshold = 101", L"touching = 2",
                             L"orientations = 360", L"train = 0", L"minsize = 0", L"cancel"});
    ScopedConsole scope(console);
    zun::ui::RunRecognitionSetupDialog(&record, nullptr, std::calloc, Release);
    EXPECT_EQ(console.Refusals().size(), 6u);
}

class RecognitionSetup : public testing::Test {
protected:
    void SetUp() override {
        SetConfigurationDefaults(CurrentSettings());
        Frontend() = FrontendState{};
        folder_ =
            std::filesystem::temp_directory_path() / ("zun-setup-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::wstring File(const char* name) const { return (folder_ / name).wstring(); }
    std::filesystem::path folder_;
};

TEST_F(RecognitionSetup, MillimetreSizesAreShownInMillimetresAndReadBackUnchanged) {
    RastSettings& s = CurrentSettings();
    s.units = kUnitsMillimetres;
    s.minCharSize = 0.04;
    s.cfg38Lengths[0] = 0.1;
    ScriptedConsole console({L"accept"});
    ScopedConsole scope(console);
    int32_t saveWords = 0;
    EXPECT_EQ(RunRecognitionSetupDialog(Frontend(), &saveWords), 1);
    EXPECT_NE(console.Transcript().find(L"minsize = 1.016"), std::wstring::npos);
    EXPECT_NE(console.Transcript().find(L"sizes = 2.54"), std::wstring::npos);
    EXPECT_DOUBLE_EQ(s.minCharSize, 0.04);
    EXPECT_DOUBLE_EQ(s.cfg38Lengths[0], 0.1);
}

TEST_F(RecognitionSetup, OrientationsStartAtNoughtAndComeBackAscending) {
    FrontendState& state = Frontend();
    int32_t saveWords = 0;
    {
        ScriptedConsole console({L"cancel"});
        ScopedConsole scope(console);
        EXPECT_EQ(RunRecognitionSetupDialog(state, &saveWords), 0);
        EXPECT_NE(console.Transcript().find(L"orientations = 0\n"), std::wstring::npos);
    }
    EXPECT_EQ(state.searchOrientationList, std::vector<int16_t>{0});
    ScriptedConsole console({L"orientations = 270 0 90", L"accept"});
    ScopedConsole scope(console);
    EXPECT_EQ(RunRecognitionSetupDialog(state, &saveWords), 1);
    EXPECT_EQ(state.searchOrientationList, (std::vector<int16_t>{0, 90, 270}));
}

TEST_F(RecognitionSetup, RemovedFilesCloseAndANewTrainingFileIsCreatedEmpty) {
    FrontendState& state = Frontend();
    state.firstSetup = false;
    state.recognitionFileList = {{File("a.icr"), fileflag::kTrainOn, 3}, {File("b.icr"), 0, 4}};
    const std::wstring added = File("mine.icr");
    ScriptedConsole console(
        {L"removefile 0", L"addfile " + added, L"train = 1", L"savetrained = 1", L"accept"});
    ScopedConsole scope(console);
    int32_t saveWords = 0;
    ASSERT_EQ(RunRecognitionSetupDialog(state, &saveWords), 1);
    ASSERT_EQ(state.recognitionFileList.size(), 3u);
    EXPECT_EQ(state.recognitionFileList[0].flags,
              fileflag::kTrainOn | fileflag::kClose | fileflag::kSave);
    EXPECT_EQ(state.recognitionFileList[1].flags, 0);
    EXPECT_EQ(state.recognitionFileList[2].flags, fileflag::kOpen | fileflag::kTrainOn);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(added)));
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(added)), 0u);
    PruneRecognitionFiles(state.recognitionFileList);
    ASSERT_EQ(state.recognitionFileList.size(), 2u);
    EXPECT_EQ(state.recognitionFileList[0].name, File("b.icr"));
}

TEST_F(RecognitionSetup, TheFirstSetupTakesTheStartupFilesOnce) {
    FrontendState& state = Frontend();
    std::ofstream(folder_ / "shipped.icr").put('\0');
    EXPECT_EQ(AddStartupFile(state, File("shipped.icr")), 1);
    EXPECT_EQ(AddStartupFile(state, File("shipped.icr")), 1);
    EXPECT_EQ(AddStartupFile(state, File("absent.icr")), 0);
    ScriptedConsole console({L"accept", L"accept"});
    ScopedConsole scope(console);
    int32_t saveWords = 0;
    RunRecognitionSetupDialog(state, &saveWords);
    ASSERT_EQ(state.recognitionFileList.size(), 1u);
    EXPECT_EQ(state.recognitionFileList[0].flags, fileflag::kOpen);
    EXPECT_TRUE(state.startupFileList.empty());
    EXPECT_FALSE(state.firstSetup);
}

TEST_F(RecognitionSetup, StartupOptionsAddEachNameAndListOnce) {
    // The configuration is read again for every drawing.
    for (int32_t reading = 0; reading < 2; ++reading) {
        AddRecognitionString(L"words.lst");
        AddRecognitionName(L"0OQD1234X");
        for (int32_t i = 0; i < 25; ++i) AddRecognitionName(std::to_wstring(i).c_str());
    }
    EXPECT_EQ(Frontend().dictionaryFileList, std::vector<std::wstring>{L"words.lst"});
    EXPECT_EQ(Frontend().ambiguousNameTable[0], L"0OQD1234");
    EXPECT_EQ(Frontend().ambiguousNameTable[19], L"18");
}

}  // namespace
