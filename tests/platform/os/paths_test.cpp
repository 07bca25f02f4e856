// Paths as the plug-in writes them, the mapped folders, and case-blind lookup.
#include "platform/os/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/temp_files.h"

namespace zun::os {
namespace {

namespace fs = std::filesystem;

TEST(Paths, SeparatorsDrivesAndCaseOfNames) {
    EXPECT_EQ(ForwardSlashes(L"a\\B/c.TIF"), L"a/B/c.TIF");
    EXPECT_EQ(NativePath(L"Plans\\Sheet 1\\\u00e9t\u00e9.tif"),
              fs::path("Plans/Sheet 1/\u00e9t\u00e9.tif"));
    EXPECT_EQ(NativePath(L"d:\\img\\A.tif"), fs::path("/img/A.tif"));
    EXPECT_EQ(NativePath(L"C:\\"), fs::path("/"));
}

TEST(Paths, TmpIsAPrivateFolderOfTheProcess) {
    const fs::path& folder = PrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // It lies in the user's own folder, which only the user may enter.
    EXPECT_EQ(folder.parent_path().filename(), "zunrx." + std::to_string(geteuid()));
    ASSERT_EQ(lstat(folder.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(NativePath(L"c:\\tmp\\zun_tmp.001"), folder / "zun_tmp.001");
    EXPECT_EQ(NativePath(L"C:/TMP"), folder);
    EXPECT_EQ(NativePath(L"c:\\tmpfile"), fs::path("/tmpfile"));  // only the folder itself maps
}

// A user's folder that others may enter, or that is not a folder of the user's, is not used.
TEST(Paths, TmpIsMadeInTheSharedFolderWhenTheUsersFolderIsNotTheUsersAlone) {
    const fs::path shared =
        fs::temp_directory_path() / ("zun-shared-tmp-" + std::to_string(::getpid()));
    fs::create_directories(shared / ("zunrx." + std::to_string(geteuid())));
    fs::permissions(shared / ("zunrx." + std::to_string(geteuid())), fs::perms::all);
    setenv("TMPDIR", shared.c_str(), 1);
    const fs::path folder = PrivateTempFolder();
    EXPECT_EQ(folder.parent_path(), shared);
    EXPECT_EQ(folder.filename().string().rfind("zunrx-", 0), 0u);
    std::error_code ignored;
    fs::remove_all(shared, ignored);
}

// At start-up only the folders of ended processes are removed; the process's own folder is made
// when it is first asked for, beside a living process's folder, which stays.
TEST(Paths, ClearingAbandonedFoldersRemovesThoseOfEndedProcessesAndMakesNone) {
    const fs::path shared =
        fs::temp_directory_path() / ("zun-sweep-tmp-" + std::to_string(::getpid()));
    const fs::path users = shared / ("zunrx." + std::to_string(geteuid()));
    fs::create_directories(users / "zunrx-ENDED1");
    fs::create_directories(users / "zunrx-LIVING");
    fs::permissions(users, fs::perms::owner_all);
    std::ofstream(users / "zunrx-ENDED1" / ".owned");
    std::ofstream(users / "zunrx-LIVING" / ".owned");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t living = fork();
    if (living == 0) {  // holds its folder locked until it is ended
        const int lock = open((users / "zunrx-LIVING").c_str(), O_RDONLY | O_DIRECTORY);
        if (lock < 0 || flock(lock, LOCK_EX) != 0) _exit(1);
        if (write(ready[1], "x", 1) != 1) _exit(1);
        for (;;) pause();
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    setenv("TMPDIR", shared.c_str(), 1);

    ClearAbandonedTempFolders();
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(users))
            found.push_back(entry.path().filename().string());
        return found;
    };
    EXPECT_EQ(names(), std::vector<std::string>{"zunrx-LIVING"});
    const fs::path& own = PrivateTempFolder();
    EXPECT_EQ(own.parent_path(), users);
    EXPECT_EQ(names().size(), 2u);
    kill(living, SIGKILL);
    waitpid(living, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    std::error_code ignored;
    fs::remove_all(users / "zunrx-LIVING", ignored);
}

TEST(Paths, TempIsTheStateFolder) {
    const fs::path state = fs::path(PrivateTempFolder()) / "state";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    EXPECT_EQ(NativePath(L"c:/temp/debugZunARX.txt"), state / "zunrx" / "debugZunARX.txt");
    EXPECT_TRUE(fs::is_directory(state / "zunrx"));
}

TEST(Paths, SupportFilesAndFontsAreFoundIgnoringCase) {
    const fs::path root = PrivateTempFolder() / "support";
    fs::create_directories(root / "Fonts" / "shx");
    std::ofstream(root / "Qova.Dcl") << "x";
    std::ofstream(root / "Fonts" / "shx" / "TXT.SHX") << "x";
    const fs::path folders[] = {PrivateTempFolder() / "missing", root};
    EXPECT_EQ(FindSupportFile(L"qova.dcl", folders), root / "Qova.Dcl");
    EXPECT_EQ(FindSupportFile(L"fonts\\SHX\\txt.shx", folders), root / "Fonts" / "shx" / "TXT.SHX");
    EXPECT_FALSE(FindSupportFile(L"none.dcl", folders).has_value());
    // A name as written in a later folder comes before its other case in an earlier one.
    const fs::path working = PrivateTempFolder() / "working";
    fs::create_directories(working);
    std::ofstream(working / "QOVA.DCL") << "x";
    const fs::path workingFirst[] = {working, root};
    EXPECT_EQ(FindSupportFile(L"Qova.Dcl", workingFirst), root / "Qova.Dcl");
    EXPECT_EQ(FindSupportFile(L"qova.dcl", workingFirst), working / "QOVA.DCL");
    EXPECT_EQ(FindFontFile(L"txt.shx", folders), root / "Fonts" / "shx" / "TXT.SHX");
}

// A folder's names are read once and kept while the folder is unchanged: a file made, removed or
// renamed after a lookup is seen by the next one, whether or not the kept names were in use.
TEST(Paths, LookupIgnoringCaseSeesEveryChangeOfTheFolder) {
    const fs::path folder = PrivateTempFolder() / "changing";
    fs::create_directories(folder);
    std::ofstream(folder / "README.TXT") << "x";
    // Past the tick of the folder's clock, so that the names read next are kept and used again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(FindIgnoringCase(folder, L"readme.txt"), folder / "README.TXT");
    EXPECT_EQ(FindIgnoringCase(folder, L"ReadMe.Txt"), folder / "README.TXT");
    EXPECT_FALSE(FindIgnoringCase(folder, L"notes.txt").has_value());

    std::ofstream(folder / "Notes.TXT") << "x";
    EXPECT_EQ(FindIgnoringCase(folder, L"notes.txt"), folder / "Notes.TXT");
    fs::remove(folder / "README.TXT");
    EXPECT_FALSE(FindIgnoringCase(folder, L"readme.txt").has_value());
    fs::rename(folder / "Notes.TXT", folder / "Plan.txt");
    EXPECT_FALSE(FindIgnoringCase(folder, L"notes.txt").has_value());
    EXPECT_EQ(FindIgnoringCase(folder, L"PLAN.TXT"), folder / "Plan.txt");

    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(FindIgnoringCase(folder, L"plan.TXT"), folder / "Plan.txt");
    std::ofstream(folder / "\u00c9t\u00e9.dcl") << "x";  // non-ASCII names fold their case too
    EXPECT_EQ(FindIgnoringCase(folder, L"\u00e9T\u00c9.DCL"), folder / "\u00c9t\u00e9.dcl");
    fs::remove(folder / "Plan.txt");
    EXPECT_FALSE(FindIgnoringCase(folder, L"plan.txt").has_value());
}

TEST(TempFiles, AreCreatedExclusivelyInThePrivateFolder) {
    const auto first = CreateTempFile(L"zun_tmp.001", L".tif");
    const auto second = CreateTempFile(L"zun_tmp.001", L".tif");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->parent_path(), PrivateTempFolder());
    EXPECT_TRUE(first->filename().string().starts_with("zun_tmp.001"));
    EXPECT_EQ(first->extension(), ".tif");
    struct stat status {};
    ASSERT_EQ(stat(first->c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    fs::path kept;
    {
        TempFile temp(L"image");
        ASSERT_TRUE(temp.ok());
        kept = temp.Path();
        EXPECT_TRUE(fs::exists(kept));
    }
    EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
}  // namespace zun::os
