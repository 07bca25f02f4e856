// The Windows-named functions over this layer: conversions, numbers, heaps, files, registry.
#include "platform/os/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/os/paths.h"

namespace zun::win32 {
namespace {

TEST(Win32, ConversionsAndNumbers) {
    wchar_t wide[8];
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9t\xC3\xA9", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC3\xA9t\xC3\xA9", -1, wide, 8), 4);
    EXPECT_EQ(std::wstring(wide), L"\u00e9t\u00e9");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", -1, wide, 3), 0);
    char narrow[8];
    std::int32_t used = 0;
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"\u20ac\u0416", 2, narrow, 8, nullptr, &used), 2);
    EXPECT_EQ(std::string(narrow, 2), "\x80?");
    EXPECT_EQ(used, 1);
    EXPECT_EQ(_wtof(L"12.5 m"), 12.5);
    EXPECT_EQ(_wtoi(L" -17x"), -17);
    EXPECT_EQ(_wcsicmp(L"Image1", L"IMAGE1"), 0);
    EXPECT_EQ(_wcsnicmp(L"Image1", L"IMAGE2", 5), 0);
    HANDLE heap = HeapCreate(0, 0, 0);
    auto* block = static_cast<unsigned char*>(HeapAlloc(heap, 8, 32));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[31], 0);
    EXPECT_EQ(HeapFree(heap, 0, block), 1);
    EXPECT_EQ(HeapDestroy(heap), 1);
    EXPECT_EQ(ShellExecuteW(nullptr, L"open", L"c:\\tmp\\none.txt", nullptr, nullptr, 1), 2);
}

TEST(Win32, FilesByWidePath) {
    wchar_t* name = _wtempnam(L"c:\\tmp", L"zun_tmp.001");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::wstring(name).rfind(zun::os::WidePath(zun::os::PrivateTempFolder()), 0), 0u);
    std::FILE* stream = _wfopen(name, L"w");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_EQ(_waccess(name, 6), 0);
    EXPECT_EQ(_wremove(name), 0);
    EXPECT_EQ(_waccess(name, 0), -1);
    EXPECT_EQ(GetLastError(), 2u);
    std::free(name);
    std::FILE* plan = _wfopen(L"c:\\tmp\\plan.tif", L"wb");
    ASSERT_NE(plan, nullptr);
    std::fputs("pixels", plan);
    std::fclose(plan);
    EXPECT_EQ(CopyFileW(L"c:/tmp/plan.tif", L"c:/tmp/plan.ZUN", 0), 1);
    EXPECT_EQ(CopyFileW(L"c:/tmp/plan.tif", L"c:/tmp/plan.ZUN", 1), 0);  // it exists now
    EXPECT_EQ(MoveFileW(L"c:/tmp/plan.ZUN", L"c:/tmp/plan.tif"), 0);     // so does the target
    EXPECT_EQ(MoveFileW(L"c:/tmp/plan.ZUN", L"c:/tmp/old.ZUN"), 1);
    EXPECT_EQ(GetFileAttributesW(L"c:/tmp/old.ZUN"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW(L"c:/tmp"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(DeleteFileW(L"c:/tmp/old.ZUN"), 1);
    EXPECT_EQ(GetFileAttributesW(L"c:/tmp/old.ZUN"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(DeleteFileW(L"c:/tmp/old.ZUN"), 0);
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, L"c:\\tmp\\a\\b", nullptr), 0);
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, L"c:/tmp/a/b", nullptr), 183);
    wchar_t path[MAX_PATH];
    EXPECT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
}

TEST(Win32, RegistryUnderTheWindowsNames) {
    setenv("XDG_CONFIG_HOME", (zun::os::PrivateTempFolder() / "config").c_str(), 1);
    HKEY key = nullptr;
    const wchar_t* path = L"Software\\ZUN\\ZUNFileViewer\\Images";
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              0);
    EXPECT_EQ(disposition, 1u);
    const std::wstring image = L"c:/scans/plan.tif";
    ASSERT_EQ(RegSetValueExW(key, L"Image1", 0, REG_SZ,
                             reinterpret_cast<const std::uint8_t*>(image.c_str()),
                             static_cast<DWORD>((image.size() + 1) * sizeof(wchar_t))),
              0);
    const std::uint32_t count = 3;
    ASSERT_EQ(RegSetValueExW(key, L"Count", 0, REG_DWORD,
                             reinterpret_cast<const std::uint8_t*>(&count), 4),
              0);

    wchar_t text[8];
    DWORD type = 0;
    DWORD size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, L"Image1", nullptr, &type,
                               reinterpret_cast<std::uint8_t*>(text), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, (image.size() + 1) * sizeof(wchar_t));
    wchar_t enough[64];
    size = sizeof enough;
    EXPECT_EQ(RegQueryValueExW(key, L"Image1", nullptr, &type,
                               reinterpret_cast<std::uint8_t*>(enough), &size),
              0);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::wstring(enough), image);

    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[32];
        DWORD nameSize = 32;
        if (RegEnumValueW(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        names.emplace_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Image1", L"Count"}));
    EXPECT_EQ(RegDeleteValueW(key, L"Image1"), 0);
    EXPECT_EQ(RegDeleteValueW(key, L"Image1"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), 0);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ZUN"), 0);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace zun::win32
