// Files are replaced, never overwritten: on every failure the old file stays byte for byte.
#include "platform/os/file_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os/paths.h"
#include "platform/os/scratch_names.h"

namespace zun::os {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
    std::string text;
    EXPECT_FALSE(ReadFileContents(path, text));
    return text;
}

class FileReplace : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            PrivateTempFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder_);
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }
    fs::path folder_;
};

TEST_F(FileReplace, ReplacesAndKeepsTheMode) {
    const fs::path target = folder_ / "drawing.dxf";
    ASSERT_FALSE(ReplaceFileContents(target, "old"));
    chmod(target.c_str(), 0640);
    ASSERT_FALSE(ReplaceFileContents(target, "new contents"));
    EXPECT_EQ(Contents(target), "new contents");
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), 1u);  // nothing left beside it
}

// A process killed while it writes the new file leaves nothing beside the old one.
TEST_F(FileReplace, AKillWhileWritingLeavesNothingBeside) {
    const fs::path target = folder_ / "scan.tif";
    ASSERT_FALSE(ReplaceFileContents(target, "old"));
    const pid_t child = fork();
    if (child == 0) {
        ReplacementFile file;
        if (file.Open(target)) _exit(2);
        file.Write(std::string(1 << 20, 'x'));
        std::fflush(file.Stream());
        _exit(0);  // as a kill: no destructor, no clean-up
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Contents(target), "old");
    EXPECT_EQ(Entries(), 1u);
}

// A process killed between naming its new file and renaming it over the target leaves the file
// beside it, named for the process; the next replacement of that target removes it, and leaves
// those of living processes and of other targets.
TEST_F(FileReplace, TheNextReplacementRemovesWhatAKilledOneLeft) {
    const fs::path target = folder_ / "scan.tif";
    ASSERT_FALSE(ReplaceFileContents(target, "old"));
    const pid_t child = fork();
    if (child == 0) {
        for (const char* name : {"scan.tif", "other.tif"}) {
            std::string left = ScratchPattern(folder_ / name, ".", ".new-");
            if (mkstemp(left.data()) < 0) _exit(2);
        }
        _exit(0);  // as a kill: the files stay
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string living = ScratchPattern(target, ".", ".new-");
    const int descriptor = mkstemp(living.data());
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    EXPECT_EQ(Entries(), 4u);
    ASSERT_FALSE(ReplaceFileContents(target, "new"));
    EXPECT_EQ(Contents(target), "new");
    EXPECT_TRUE(fs::exists(living));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.starts_with(".other.tif.new-"); }),
              1);
}

// The replaced file keeps the old one's owner and group where the process may give them; a
// privileged process may give any.
TEST_F(FileReplace, KeepsOwnerAndGroupWhereItMay) {
    const fs::path target = folder_ / "shared.dxf";
    ASSERT_FALSE(ReplaceFileContents(target, "old"));
    gid_t groups[64];
    const int count = getgroups(64, groups);
    uid_t owner = getuid();
    gid_t group = getegid();
    if (geteuid() == 0) {
        owner = 1;
        group = 1;
    } else {
        for (int i = 0; i < count; ++i)
            if (groups[i] != getegid()) group = groups[i];
    }
    if (group == getegid() && owner == getuid()) GTEST_SKIP() << "no other group to give";
    ASSERT_EQ(chown(target.c_str(), owner, group), 0);
    ASSERT_FALSE(ReplaceFileContents(target, "new"));
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
}

TEST_F(FileReplace, ALinkKeepsPointingAtTheReplacedFile) {
    const fs::path target = folder_ / "real.txt";
    const fs::path link = folder_ / "link.txt";
    ASSERT_FALSE(ReplaceFileContents(target, "old"));
    fs::create_symlink(target, link);
    ASSERT_FALSE(ReplaceFileContents(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Contents(target), "new");
}

TEST_F(FileReplace, AnAbandonedReplacementLeavesTheOldFile) {
    const fs::path target = folder_ / "a.txt";
    ASSERT_FALSE(ReplaceFileContents(target, "old"));
    {
        ReplacementFile file;
        ASSERT_FALSE(file.Open(target));
        file.Write(std::string_view("half written"));
    }
    EXPECT_EQ(Contents(target), "old");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileReplace, AReadOnlyTargetFails) {
    const fs::path target = folder_ / "locked.txt";
    ASSERT_FALSE(ReplaceFileContents(target, "old"));
    chmod(target.c_str(), 0444);
    EXPECT_EQ(ReplaceFileContents(target, "new"), std::errc::permission_denied);
    EXPECT_EQ(Contents(target), "old");
}

TEST_F(FileReplace, AFailedWriteFailsTheCommit) {
    // /dev/full accepts opening and fails every flush: the stream stands in for a full disc.
    const fs::path target = folder_ / "full.txt";
    ASSERT_FALSE(ReplaceFileContents(target, "old"));
    ReplacementFile file;
    ASSERT_FALSE(file.Open(target));
    std::FILE* full = std::freopen("/dev/full", "wb", file.Stream());
    ASSERT_NE(full, nullptr);
    file.Write(std::string(100000, 'x'));
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Contents(target), "old");
}

// The failures that reach the host's handler, each with its system error.
std::vector<std::error_code>& Reported() {
    static std::vector<std::error_code> reported;
    return reported;
}

TEST_F(FileReplace, EveryWriteFailureReachesTheHandlerOnceAndNothingElseDoes) {
    SetWriteFailureHandler(
        [](const fs::path&, std::error_code error) { Reported().push_back(error); });
    const fs::path target = folder_ / "plan.dxf";
    ASSERT_FALSE(ReplaceFileContents(target, "old"));
    {
        // A writer that wrote to the stream itself and gave up on a full disk.
        ReplacementFile file;
        ASSERT_FALSE(file.Open(target));
        ASSERT_NE(std::freopen("/dev/full", "wb", file.Stream()), nullptr);
        std::fputs(std::string(100000, 'x').c_str(), file.Stream());
    }
    {
        // A write through the replacement that fails at the commit.
        ReplacementFile file;
        ASSERT_FALSE(file.Open(target));
        ASSERT_NE(std::freopen("/dev/full", "wb", file.Stream()), nullptr);
        file.Write("new");
        EXPECT_TRUE(file.Commit());
    }
    {
        // A replacement given up with nothing gone wrong, and one that succeeds.
        ReplacementFile file;
        ASSERT_FALSE(file.Open(target));
        file.Write("not wanted");
    }
    EXPECT_FALSE(ReplaceFileContents(folder_ / "other.txt", "fine"));
    chmod(target.c_str(), 0444);
    EXPECT_TRUE(ReplaceFileContents(target, "refused"));
    SetWriteFailureHandler(nullptr);
    ASSERT_EQ(Reported().size(), 3u);
    EXPECT_EQ(Reported()[0], std::errc::no_space_on_device);
    EXPECT_EQ(Reported()[1], std::errc::no_space_on_device);
    EXPECT_EQ(Reported()[2], std::errc::permission_denied);
    EXPECT_EQ(Contents(target), "old");
}

TEST_F(FileReplace, AMissingFolderOrAFolderTargetFails) {
    EXPECT_TRUE(ReplaceFileContents(folder_ / "no" / "such.txt", "x"));
    EXPECT_EQ(ReplaceFileContents(folder_, "x"), std::errc::is_a_directory);
}

}  // namespace
}  // namespace zun::os
