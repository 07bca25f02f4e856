// Paths, free names and support-file search.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/cad/editor.h"
#include "platform/os/paths.h"
#include "shell/path_utils.h"
#include "shell/settings.h"
#include "shell_test_support.h"

namespace {

TEST(SplitPath, SeparatesFolderNameAndExtension) {
    struct Case {
        const wchar_t* path;
        const wchar_t *folder, *name, *extension;
    };
    const Case cases[] = {{L"a/b\\c.d.tif", L"a\\b\\", L"c.d", L".tif"},
                          {L"readme", L"", L"readme", L""},
                          {L"dir\\", L"dir\\", L"", L""},
                          {L"x.verylongextension", L"", L"x", L".verylonge"}};
    for (const Case& c : cases) {
        std::wstring drive = L"?", folder, name, extension;
        SplitPath(c.path, drive, folder, name, extension);
        EXPECT_EQ(drive, L"");
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(JoinPath(drive, folder, name, extension).size(),
                  folder.size() + name.size() + extension.size());
    }
}

TEST(Paths, FolderTestsAndComparisons) {
    EXPECT_EQ(FolderExists(L"", L""), 1);
    EXPECT_EQ(FolderExists(L"", L"C:\\"), 1);
    EXPECT_EQ(FolderExists(L"", L"/no/such/folder/anywhere/"), 0);
    EXPECT_EQ(PathPartsEqual(L"a/x.tif", L"b/y.png", 0, 0, 0), 1);
    EXPECT_EQ(PathPartsEqual(L"a/x", L"b/x", 0, 0, 1), 0);
    EXPECT_EQ(PathPartsEqual(L"A/X.TIF", L"a\\x.tif", 1, 1, 1), 1);
    EXPECT_EQ(PathPartsEqual(nullptr, L"a", 0, 0, 0), 0);
    std::wstring path = L"a/b\\c.tif";
    TruncateToFolder(path);
    EXPECT_EQ(path, L"a/b\\");
}

// The number goes before the extension of the file name, not into a dotted folder name.
TEST(FreeNames, UniqueNameNumbersTheFileNameOnly) {
    shell_test::WorkFolder folder;
    std::filesystem::create_directory("a.b");
    std::wstring path = L"a.b/plan";
    EXPECT_EQ(MakeUniqueFileName(path, L"tif"), 1);
    EXPECT_EQ(path, L"a.b/plan");  // free already: unchanged
    folder.Write("a.b/plan", "");
    folder.Write("a.b/plan1.tif", "");
    EXPECT_EQ(MakeUniqueFileName(path, L"tif"), 1);
    EXPECT_EQ(path, L"a.b/plan2.tif");
    folder.Write("plan.tif", "");
    path = L"plan.tif";
    EXPECT_EQ(MakeUniqueFileName(path, L"tif"), 1);
    EXPECT_EQ(path, L"plan1.tif");
}

TEST(FreeNames, TemporaryImagesAreNewPrivateFilesNeverNamedTwice) {
    std::wstring first, second;
    ASSERT_EQ(MakeTempImagePath(first, L"tif", L"fallback"), 1);
    ASSERT_EQ(MakeTempImagePath(second, L"tif", L"fallback"), 1);
    EXPECT_NE(first, second);
    const std::filesystem::path native = zun::os::NativePath(first);
    EXPECT_TRUE(std::filesystem::exists(native));
    EXPECT_EQ(native.parent_path(), zun::os::PrivateTempFolder());
    EXPECT_EQ(native.filename().string().rfind("image", 0), 0u);
}

// A job killed while it wrote through scratch files (an import of PDF images, say) leaves them
// beside its output, the empty one and the one its writer added an extension to; the next
// scratch file made beside that name removes them, and not those of a living job.
TEST(FreeNames, AScratchFileRemovesTheOnesAKilledJobLeftBeside) {
    shell_test::WorkFolder folder;
    const pid_t child = fork();
    if (child == 0) {
        const std::wstring left = MakeScratchFileBeside(L"plan");
        if (left.empty()) _exit(2);
        std::FILE* written = std::fopen(zun::os::NativePath(left + L".tif").c_str(), "wb");
        if (!written) _exit(3);
        std::fclose(written);
        _exit(0);  // as a kill: the files stay
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::wstring living = MakeScratchFileBeside(L"plan");
    ASSERT_FALSE(living.empty());
    const std::wstring other = MakeScratchFileBeside(L"other");
    const auto entries = [&] {
        return std::distance(std::filesystem::directory_iterator(folder.Path()), {});
    };
    EXPECT_EQ(entries(), 2);  // the two just made
    EXPECT_TRUE(std::filesystem::exists(zun::os::NativePath(living)));
    EXPECT_TRUE(std::filesystem::exists(zun::os::NativePath(other)));
}

TEST(SupportFiles, AFileTheHostCannotFindLeavesTheBufferAlone) {
    shell_test::WorkFolder folder;
    char result[kFindFileBuffer] = "unchanged";
    EXPECT_EQ(zun_FindFile("no-such-support-file.pmt", result), RTERROR);
    EXPECT_STREQ(result, "unchanged");
    folder.Write("present.cfg", "x");
    EXPECT_EQ(zun_FindFile("present.cfg", result), RTNORM);
    EXPECT_NE(std::strstr(result, "present.cfg"), nullptr);
}

TEST(Numbers, LengthsAndPairs) {
    RastSettings settings;
    settings.units = kUnitsMillimetres;
    EXPECT_DOUBLE_EQ(ParseLength(L"25.4", settings), 1);
    EXPECT_DOUBLE_EQ(ParseLength(L"-3", settings), 0);
    EXPECT_DOUBLE_EQ(ParseLength(L"1e999", settings), 0);
    double a = 0, b = 0;
    EXPECT_EQ(ParseTwoNumbers(a, b, L"8.5, 11", L", "), 1);
    EXPECT_DOUBLE_EQ(b, 11);
    EXPECT_EQ(ParseTwoNumbers(a, b, L"0:3", L":="), 0);
    EXPECT_DOUBLE_EQ(a, 8.5);
    int32_t n = 9;
    EXPECT_EQ(ScanText(L"  x", n), 0);
    EXPECT_EQ(n, 9);
}

}  // namespace
