// Start-up without its prompt files: the module says so at every message, installs nothing that
// would run on unfilled tables, and still takes down at unload what it registered.
#include <gtest/gtest.h>

#include <filesystem>

#include "module/exports.h"
#include "platform/cad/editor.h"
#include "shell/module_entry.h"
#include "shell/prompt_table.h"
#include "shell/reactors.h"
#include "shell/saver.h"
#include "shell_test_support.h"

namespace {

TEST(ModuleEntry, MissingPromptFilesLeaveTheModuleInertAndUnloadCleansUp) {
    zun::cad::RegisterHostServices();
    shell_test::WorkFolder folder;
    zun::cad::SetSupportFolders({});
    auto& capture = shell_test::CaptureCommandLine();

    acrxEntryPoint(AcRx::kInitAppMsg, nullptr);
    EXPECT_EQ(PromptFileError(), 1);
    EXPECT_NE(capture.Text().find("zun_FindFile() cannot find qovadlg.pmt."), std::string::npos);
    EXPECT_EQ(capture.Text().find("qova.pmt."), std::string::npos);  // not looked for
    EXPECT_TRUE(acrxServiceIsRegistered(kSaverService));
    EXPECT_EQ(HasDocReactor(), 0);

    capture.Clear();
    acrxEntryPoint(AcRx::kLoadDwgMsg, nullptr);
    EXPECT_NE(capture.Text().find("Prompt file error, zunrx.arx must be reloaded."),
              std::string::npos);
    EXPECT_EQ(capture.Text().find("ZunRX Loaded"), std::string::npos);
    EXPECT_EQ(TheSaveWatch(), nullptr);

    acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr);
    EXPECT_FALSE(acrxServiceIsRegistered(kSaverService));
    EXPECT_EQ(acrxClassDictionary()->at(L"Saver"), nullptr);
}

// A prompt file cut short is refused as a missing one is: half a table would give commands no
// names and questions the out-of-range text.
TEST(ModuleEntry, APromptFileCutShortIsRefused) {
    zun::cad::RegisterHostServices();
    shell_test::WorkFolder folder;
    const std::filesystem::path support = ZUN_SUPPORT_DIR;
    std::filesystem::copy_file(support / "qovadlg.pmt", folder.Path() / "qovadlg.pmt");
    const auto size = std::filesystem::file_size(support / "qova.pmt");
    std::filesystem::copy_file(support / "qova.pmt", folder.Path() / "qova.pmt");
    std::filesystem::resize_file(folder.Path() / "qova.pmt", size / 2);
    zun::cad::SetSupportFolders({folder.Path()});
    auto& capture = shell_test::CaptureCommandLine();

    acrxEntryPoint(AcRx::kInitAppMsg, nullptr);
    EXPECT_EQ(PromptFileError(), 1);
    EXPECT_NE(capture.Text().find("qova.pmt holds"), std::string::npos) << capture.Text();
    EXPECT_NE(capture.Text().find("Initialization of prompt table failed"), std::string::npos);
    acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr);
}

// A working folder deleted under the process is passed over: the prompt files are found in the
// support folders and the module starts.
TEST(ModuleEntry, StartsFromAWorkingFolderThatWasDeleted) {
    zun::cad::RegisterHostServices();
    shell_test::WorkFolder folder;
    std::filesystem::remove(folder.Path());
    zun::cad::SetSupportFolders({ZUN_SUPPORT_DIR});
    acrxEntryPoint(AcRx::kInitAppMsg, nullptr);
    EXPECT_EQ(PromptFileError(), 0);
    EXPECT_NE(MainPromptTable(), nullptr);
    EXPECT_NE(DialogPromptTable(), nullptr);
    acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr);
}

TEST(ModuleEntry, ReportsTheHostApiVersion) {
    int major = 0, minor = 0, build = 1, revision = 1;
    EXPECT_EQ(acrxGetApiVersion(&major, &minor, &build, &revision), 0);
    EXPECT_EQ(major, 23);
    EXPECT_EQ(minor, 2);
    EXPECT_EQ(build, 0);
    EXPECT_EQ(odrxGetAPIVersion(&major, &minor, &build, &revision), 0);
}

}  // namespace
