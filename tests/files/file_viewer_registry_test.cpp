// The file viewer's registry list: values are read once and deleted, and only text that fits the
// value buffer is taken.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "files/file_viewer_registry.h"

namespace {

class FileViewerRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("zun-viewer-" + std::to_string(::getpid()) + ".reg");
        std::filesystem::remove(file_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
        std::filesystem::remove(file_.string() + ".lock", ignored);
    }
    zun::os::Registry Registry() const { return zun::os::Registry(file_); }
    std::filesystem::path file_;
};

TEST_F(FileViewerRegistry, ReadsAndDeletesEachValue) {
    zun::os::Registry registry = Registry();
    registry.SetValue(kFileViewerKey, L"Image1", std::wstring(L"/scans/one.tif"));
    registry.SetValue(kFileViewerKey, L"Image3", std::wstring(L"/scans/three.tif"));
    CZunRegistryFileViewer viewer(Registry());
    ASSERT_TRUE(viewer.Open());
    std::wstring text;
    EXPECT_TRUE(viewer.GetImage(1, text));
    EXPECT_EQ(text, L"/scans/one.tif");
    EXPECT_FALSE(viewer.GetImage(2, text));  // missing: tried, nothing to delete
    EXPECT_FALSE(registry.GetValue(kFileViewerKey, L"Image1").has_value());
    EXPECT_TRUE(registry.GetValue(kFileViewerKey, L"Image3").has_value());
}

TEST_F(FileViewerRegistry, RefusesNumbersAndOverlongTextButDeletesThem) {
    zun::os::Registry registry = Registry();
    registry.SetValue(kFileViewerKey, L"Image1", std::uint32_t{7});
    registry.SetValue(kFileViewerKey, L"Image2", std::wstring(400, L'x'));
    registry.SetValue(kFileViewerKey, L"Image3", std::wstring(389, L'y'));
    CZunRegistryFileViewer viewer(Registry());
    std::wstring text = L"kept";
    EXPECT_FALSE(viewer.GetImage(1, text));
    EXPECT_FALSE(viewer.GetImage(2, text));
    EXPECT_EQ(text, L"kept");
    EXPECT_TRUE(viewer.GetImage(3, text));  // 389 characters and the terminator fit
    EXPECT_EQ(text.size(), 389u);
    EXPECT_TRUE(registry.Values(kFileViewerKey).empty());
}

TEST_F(FileViewerRegistry, WithoutTheKeyNothingOpens) {
    CZunRegistryFileViewer viewer(Registry());
    EXPECT_FALSE(viewer.Open());
    std::wstring text;
    EXPECT_FALSE(viewer.GetImage(1, text));
}

// Modules starting side by side share the list: each image goes to exactly one of them.
TEST_F(FileViewerRegistry, SimultaneousStartsTakeEachImageOnce) {
    constexpr int kImages = 16;
    constexpr int kStarts = 8;
    zun::os::Registry registry = Registry();
    for (int n = 1; n <= kImages; ++n)
        registry.SetValue(kFileViewerKey, L"Image" + std::to_wstring(n),
                          L"/scans/" + std::to_wstring(n) + L".tif");
    int go[2], taken[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(taken), 0);
    for (int start = 0; start < kStarts; ++start) {
        if (::fork() != 0) continue;
        ::close(go[1]);
        char byte;
        (void)!::read(go[0], &byte, 1);  // all start together
        CZunRegistryFileViewer viewer(Registry());
        std::wstring text;
        for (int n = 1; n <= kImages; ++n) {
            if (!viewer.GetImage(n, text)) continue;
            const char number = static_cast<char>(n);
            (void)!::write(taken[1], &number, 1);
        }
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(go[1]);  // releases every start
    ::close(taken[1]);
    std::map<int, int> times;
    char number;
    while (::read(taken[0], &number, 1) == 1) ++times[number];
    ::close(taken[0]);
    while (::wait(nullptr) > 0) {
    }
    EXPECT_EQ(times.size(), static_cast<size_t>(kImages));
    for (const auto& [image, count] : times) EXPECT_EQ(count, 1) << "Image" << image;
}

}  // namespace
