// The registry file: keys, values, enumeration, deletion, and two processes at once.
#include "platform/os/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/paths.h"
#include "platform/os/system_error.h"

namespace zun::os {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kImages = L"Software\\ZUN\\ZUNFileViewer\\Images";

fs::path RegistryFile() {
    return PrivateTempFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

TEST(Registry, ValuesLiveUnderKeysFoundIgnoringCase) {
    Registry registry(RegistryFile());
    EXPECT_FALSE(registry.KeyExists(kImages));
    ASSERT_FALSE(registry.SetValue(kImages, L"Image1", std::wstring(L"c:/img/\u00e9 \"1\".tif")));
    ASSERT_FALSE(registry.SetValue(kImages, L"Count", std::uint32_t{7}));
    EXPECT_TRUE(registry.KeyExists(L"software/zun"));  // parents are made too
    EXPECT_EQ(registry.GetString(L"SOFTWARE\\zun\\ZUNFILEVIEWER\\images", L"image1"),
              L"c:/img/\u00e9 \"1\".tif");
    EXPECT_EQ(registry.GetNumber(kImages, L"Count"), 7u);
    EXPECT_FALSE(registry.GetNumber(kImages, L"Image1").has_value());  // a string, not a number
    EXPECT_EQ(registry.Subkeys(L"Software\\ZUN"), std::vector<std::wstring>{L"ZUNFileViewer"});

    // A new object reads the same file back.
    const std::vector<RegistryEntry> values = Registry(RegistryFile()).Values(kImages);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, L"Image1");
    EXPECT_EQ(values[1].name, L"Count");
}

TEST(Registry, ValuesAndKeysAreDeleted) {
    Registry registry(RegistryFile());
    registry.SetValue(kImages, L"Image1", std::wstring(L"a.tif"));
    registry.SetValue(kImages, L"Image2", std::wstring(L"b.tif"));
    EXPECT_EQ(registry.TakeValue(kImages, L"Image1"), RegistryValue(std::wstring(L"a.tif")));
    EXPECT_FALSE(registry.GetValue(kImages, L"Image1").has_value());
    EXPECT_FALSE(registry.TakeValue(kImages, L"Image1").has_value());
    EXPECT_FALSE(registry.DeleteValue(kImages, L"Image2"));
    EXPECT_TRUE(registry.Values(kImages).empty());
    EXPECT_FALSE(registry.DeleteKey(L"Software\\ZUN"));
    EXPECT_FALSE(registry.KeyExists(kImages));
    EXPECT_TRUE(registry.KeyExists(L"Software"));
    EXPECT_EQ(registry.DeleteKey(L"Software\\ZUN"), std::errc::no_such_file_or_directory);
}

TEST(Registry, TwoProcessesLoseNoValue) {
    // Each process sets its own values at the same time; every value must survive.
    const fs::path file = RegistryFile();
    constexpr int kValuesEach = 40;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const wchar_t* who = child == 0 ? L"child" : L"parent";
    Registry registry(file);
    for (int i = 0; i < kValuesEach; ++i)
        registry.SetValue(kImages, std::wstring(who) + std::to_wstring(i), std::uint32_t(i));
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(registry.Values(kImages).size(), 2u * kValuesEach);
}

// A process that stalled while it held the registry does not stall this one: the call gives up
// after its wait with ETIMEDOUT, a read finds nothing, and once the hold ends all works again.
TEST(Registry, AHoldThatDoesNotEndIsWaitedForABoundedTime) {
    const fs::path file = RegistryFile();
    Registry registry(file);
    ASSERT_FALSE(registry.SetValue(kImages, L"Image1", std::wstring(L"a.tif")));
    const int holder = open((file.string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_EQ(registry.SetValue(kImages, L"Image2", std::wstring(L"b.tif")), std::errc::timed_out);
    EXPECT_FALSE(registry.GetValue(kImages, L"Image1").has_value());
    EXPECT_EQ(LastSystemError(), static_cast<std::uint32_t>(ETIMEDOUT));
    close(holder);
    EXPECT_EQ(registry.GetString(kImages, L"Image1"), L"a.tif");
    EXPECT_FALSE(registry.GetValue(kImages, L"Image2").has_value());
}

}  // namespace
}  // namespace zun::os
