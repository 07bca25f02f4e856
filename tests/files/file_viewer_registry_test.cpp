// The file viewer's registry list: values are read once and deleted, and only text that fits the
// value buffer is taken.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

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

}  // namespace
