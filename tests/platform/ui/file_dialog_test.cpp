// The open and save dialogs answered from a scripted console.
#include "platform/ui/file_dialog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "platform/ui/console.h"

namespace zun::ui {
namespace {

namespace fs = std::filesystem;

const wchar_t* const kBitonalSaveFilter =
    L"Tagged Image File Format - Uncompressed (*.TIF; *.TIFF)|*.TIF;*.TIFF|Windows Bitmap (*.BMP; "
    L"*.DIB; *.RLE)|*.BMP;*.DIB;*.RLE||";

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = os::WidePath(os::PrivateTempFolder()) + L"/" +
                  os::Utf8ToWide(::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(os::NativePath(folder_));
        std::ofstream(os::NativePath(folder_ + L"/scan.tif")) << "x";
    }
    std::wstring folder_;
};

TEST(FileFilter, SplitsDescriptionsAndPatterns) {
    const auto filters = ParseFilterString(kBitonalSaveFilter);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[1].description, L"Windows Bitmap (*.BMP; *.DIB; *.RLE)");
    EXPECT_EQ(filters[1].patterns, (std::vector<std::wstring>{L"*.BMP", L"*.DIB", L"*.RLE"}));
    EXPECT_EQ(ParseFilterString(L"CALS Type I(*.CG4)|*.CG4;||")[0].patterns,
              std::vector<std::wstring>{L"*.CG4"});
}

TEST_F(FileDialogTest, OpenRefusesAMissingFileAndReturnsTheChosenOne) {
    ScriptedConsole console({L"file = none.tif", L"accept", L"file = scan.tif", L"accept"});
    ScopedConsole installed(console);
    FileDialogRequest request;
    request.folder = folder_;
    request.filter = L"TIF(*.TIF)|*.TIF||";
    request.fileMustExist = true;
    const auto result = RunFileDialog(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->path, folder_ + L"/scan.tif");
    EXPECT_EQ(result->FileTitle(), L"scan.tif");
    EXPECT_EQ(result->Extension(), L"tif");
    EXPECT_EQ(console.Refusals().size(), 1u);
    EXPECT_NE(console.Transcript().find(L"scan.tif"), std::wstring::npos);  // the folder is listed
}

TEST_F(FileDialogTest, SaveKeepsTheNameInStepWithTheTypeAndAsksBeforeReplacing) {
    // The type hook turns scan.tif into scan.bmp; the default extension completes a bare name.
    ScriptedConsole console({L"type = 2", L"accept", L"type = 1", L"file = scan", L"accept", L"no",
                             L"file = \"new plan\"", L"accept"});
    ScopedConsole installed(console);
    FileDialogRequest request;
    request.kind = FileDialogKind::kSave;
    request.folder = folder_;
    request.fileName = L"scan.tif";
    request.filter = kBitonalSaveFilter;
    request.defaultExtension = L"tif";
    request.overwritePrompt = true;
    request.onTypeChange = [](std::int32_t index, const std::wstring& name) {
        return name.substr(0, name.rfind(L'.')) + (index == 1 ? L".tif" : L".bmp");
    };
    auto first = RunFileDialog(request);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path, folder_ + L"/scan.bmp");
    EXPECT_EQ(first->filterIndex, 2);
    // scan.tif exists: the replace question is answered no, so the dialog asks again.
    auto second = RunFileDialog(request);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->path, folder_ + L"/new plan.tif");
    EXPECT_NE(console.Transcript().find(L"already exists"), std::wstring::npos);
}

TEST_F(FileDialogTest, CancelAndExhaustedAnswersGiveNothing) {
    ScriptedConsole console({L"cancel"});
    ScopedConsole installed(console);
    FileDialogRequest request;
    request.folder = folder_;
    EXPECT_FALSE(RunFileDialog(request));
    EXPECT_FALSE(RunFileDialog(request));
}

}  // namespace
}  // namespace zun::ui
