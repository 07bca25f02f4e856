// The Windows-named functions over this layer; see win32.h.
#include "platform/os/win32.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "platform/os/file_replace.h"
#include "platform/os/numbers.h"
#include "platform/os/paths.h"
#include "platform/os/private_heap.h"
#include "platform/os/process.h"
#include "platform/os/registry.h"
#include "platform/os/system_error.h"
#include "platform/os/temp_files.h"
#include "platform/os/text.h"

namespace zun::win32 {

namespace {

constexpr DWORD kHeapZeroMemory = 0x8;
constexpr std::intptr_t kShellFileNotFound = 2;
constexpr std::intptr_t kShellAccessDenied = 5;
constexpr std::intptr_t kShellNoAssociation = 31;
constexpr std::intptr_t kShellSuccess = 42;

template <typename Char>
std::size_t Length(const Char* text, std::int32_t length) {
    if (length >= 0) return static_cast<std::size_t>(length);
    std::size_t n = 0;
    while (text[n] != Char(0)) ++n;
    return n + 1;  // with the terminator, as -1 asks
}

template <typename Char>
std::int32_t CopyOut(const std::basic_string<Char>& text, Char* destination, std::int32_t size) {
    if (size == 0) return static_cast<std::int32_t>(text.size());
    if (destination == nullptr || size < 0 || text.size() > static_cast<std::size_t>(size)) {
        zun::os::SetLastSystemError(ENOBUFS);
        return 0;
    }
    std::copy(text.begin(), text.end(), destination);
    return static_cast<std::int32_t>(text.size());
}

bool IsUtf8Page(DWORD codePage) {
    return codePage == CP_ACP || codePage == CP_UTF8;
}

}  // namespace

DWORD GetLastError() {
    return zun::os::LastSystemError();
}

void SetLastError(DWORD error) {
    zun::os::SetLastSystemError(error);
}

DWORD FormatMessageW(DWORD, const void*, DWORD messageId, DWORD, wchar_t* buffer, DWORD size,
                     void*) {
    const std::wstring text = zun::os::SystemErrorText(messageId);
    if (buffer == nullptr || size == 0 || text.size() + 1 > size) return 0;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = L'\0';
    return static_cast<DWORD>(text.size());
}

std::int32_t MultiByteToWideChar(DWORD codePage, DWORD, const char* source,
                                 std::int32_t sourceLength, wchar_t* destination,
                                 std::int32_t destinationSize) {
    if (source == nullptr || (!IsUtf8Page(codePage) && codePage != 1252)) {
        zun::os::SetLastSystemError(EINVAL);
        return 0;
    }
    const std::string_view text(source, Length(source, sourceLength));
    const std::wstring wide =
        IsUtf8Page(codePage) ? zun::os::Utf8ToWide(text) : zun::os::Cp1252ToWide(text);
    return CopyOut(wide, destination, destinationSize);
}

std::int32_t WideCharToMultiByte(DWORD codePage, DWORD, const wchar_t* source,
                                 std::int32_t sourceLength, char* destination,
                                 std::int32_t destinationSize, const char* defaultChar,
                                 std::int32_t* usedDefaultChar) {
    if (source == nullptr || (!IsUtf8Page(codePage) && codePage != 1252)) {
        zun::os::SetLastSystemError(EINVAL);
        return 0;
    }
    const std::wstring_view text(source, Length(source, sourceLength));
    std::string narrow;
    if (IsUtf8Page(codePage)) {
        narrow = zun::os::WideToUtf8(text);
    } else {
        const char replacement = defaultChar != nullptr ? *defaultChar : '?';
        bool used = false;
        for (wchar_t c : text) {
            const auto byte = zun::os::WideCharToCp1252(c);
            used = used || !byte;
            narrow.push_back(byte ? static_cast<char>(*byte) : replacement);
        }
        if (usedDefaultChar != nullptr) *usedDefaultChar = used ? 1 : 0;
    }
    return CopyOut(narrow, destination, destinationSize);
}

HANDLE HeapCreate(DWORD, std::size_t, std::size_t) {
    return new (std::nothrow) zun::os::PrivateHeap("HeapCreate");
}

void* HeapAlloc(HANDLE heap, DWORD flags, std::size_t bytes) {
    if (heap == nullptr) return nullptr;
    auto* privateHeap = static_cast<zun::os::PrivateHeap*>(heap);
    return (flags & kHeapZeroMemory) != 0 ? privateHeap->AllocateZeroed(1, bytes)
                                          : privateHeap->Allocate(bytes);
}

std::int32_t HeapFree(HANDLE heap, DWORD, void* block) {
    if (heap == nullptr) return 0;
    static_cast<zun::os::PrivateHeap*>(heap)->Free(block);
    return 1;
}

std::int32_t HeapDestroy(HANDLE heap) {
    if (heap == nullptr) return 0;
    delete static_cast<zun::os::PrivateHeap*>(heap);
    return 1;
}

std::intptr_t ShellExecuteW(void*, const wchar_t* verb, const wchar_t* file, const wchar_t*,
                            const wchar_t*, std::int32_t) {
    if (file == nullptr) return kShellFileNotFound;
    const std::filesystem::path path = zun::os::NativePath(std::wstring_view(file));
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        zun::os::TakeErrno();
        return kShellFileNotFound;
    }
    const bool openVerb = verb == nullptr || std::wstring_view(verb) == L"open";
    if (!openVerb) return kShellNoAssociation;
    if (S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0) {
        const auto result = zun::os::RunProgram({path.string()}, false);
        return result.error ? kShellAccessDenied : kShellSuccess;
    }
    return zun::os::OpenWithDefaultProgram(path) ? kShellNoAssociation : kShellSuccess;
}

double _wtof(const wchar_t* text) {
    return text == nullptr ? 0.0 : zun::os::ParseDoublePrefix(std::wstring_view(text));
}

std::int32_t _wtoi(const wchar_t* text) {
    return text == nullptr ? 0 : zun::os::ParseInt32Prefix(std::wstring_view(text));
}

std::int32_t _wcsicmp(const wchar_t* a, const wchar_t* b) {
    if (a == nullptr || b == nullptr) return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
    return zun::os::CompareIgnoringCase(a, b);
}

std::int32_t _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count) {
    if (a == nullptr || b == nullptr) return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
    std::wstring_view x(a), y(b);
    return zun::os::CompareIgnoringCase(x.substr(0, std::min(count, x.size())),
                                        y.substr(0, std::min(count, y.size())));
}

}  // namespace zun::win32

// Files, folders and the registry.

namespace zun::win32 {

namespace {

constexpr std::int32_t kShellAlreadyExists = 183;
constexpr std::int32_t kShellPathNotFound = 3;

std::filesystem::path Native(const wchar_t* path) {
    return zun::os::NativePath(std::wstring_view(path));
}

wchar_t* MallocCopy(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy == nullptr) return nullptr;
    std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

bool CopyPath(const std::filesystem::path& path, wchar_t* buffer, std::size_t size) {
    const std::wstring wide = zun::os::WidePath(path);
    if (buffer == nullptr || wide.size() + 1 > size) return false;
    std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
    return true;
}

}  // namespace

std::FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    std::FILE* stream = std::fopen(Native(path).c_str(), zun::os::WideToUtf8(mode).c_str());
    if (stream == nullptr) zun::os::TakeErrno();
    return stream;
}

std::int32_t _wremove(const wchar_t* path) {
    if (path == nullptr || std::remove(Native(path).c_str()) != 0) {
        zun::os::TakeErrno();
        return -1;
    }
    return 0;
}

std::int32_t _wrename(const wchar_t* from, const wchar_t* to) {
    if (from == nullptr || to == nullptr ||
        std::rename(Native(from).c_str(), Native(to).c_str()) != 0) {
        zun::os::TakeErrno();
        return -1;
    }
    return 0;
}

std::int32_t _waccess(const wchar_t* path, std::int32_t mode) {
    if (path == nullptr) return -1;
    int wanted = F_OK;
    if ((mode & 2) != 0) wanted |= W_OK;
    if ((mode & 4) != 0) wanted |= R_OK;
    if (access(Native(path).c_str(), wanted) != 0) {
        zun::os::TakeErrno();
        return -1;
    }
    return 0;
}

std::int32_t DeleteFileW(const wchar_t* path) {
    return _wremove(path) == 0 ? 1 : 0;
}

std::int32_t MoveFileW(const wchar_t* from, const wchar_t* to) {
    if (from == nullptr || to == nullptr) return 0;
    if (access(Native(to).c_str(), F_OK) == 0) {
        zun::os::SetLastSystemError(EEXIST);
        return 0;
    }
    return _wrename(from, to) == 0 ? 1 : 0;
}

std::int32_t CopyFileW(const wchar_t* from, const wchar_t* to, std::int32_t failIfExists) {
    if (from == nullptr || to == nullptr) return 0;
    const std::filesystem::path target = Native(to);
    if (failIfExists != 0 && access(target.c_str(), F_OK) == 0) {
        zun::os::SetLastSystemError(EEXIST);
        return 0;
    }
    std::string contents;
    if (zun::os::ReadFileContents(Native(from), contents)) return 0;
    return zun::os::ReplaceFileContents(target, contents) ? 0 : 1;
}

DWORD GetFileAttributesW(const wchar_t* path) {
    struct stat status {};
    if (path == nullptr || stat(Native(path).c_str(), &status) != 0) {
        zun::os::TakeErrno();
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(status.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

wchar_t* _wtempnam(const wchar_t* folder, const wchar_t* prefix) {
    const std::filesystem::path where =
        folder != nullptr ? Native(folder) : std::filesystem::path();
    const auto made = zun::os::CreateTempFile(prefix != nullptr ? prefix : L"", {}, where);
    return made ? MallocCopy(zun::os::WidePath(*made)) : nullptr;
}

DWORD GetModuleFileNameW(void*, wchar_t* buffer, DWORD size) {
    const std::filesystem::path path = zun::os::ExecutablePath();
    if (path.empty() || !CopyPath(path, buffer, size)) return 0;
    return static_cast<DWORD>(zun::os::WidePath(path).size());
}

std::int32_t SHCreateDirectoryExW(void*, const wchar_t* path, const void*) {
    if (path == nullptr) return ERROR_INVALID_PARAMETER;
    const std::filesystem::path folder = Native(path);
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return kShellAlreadyExists;
    if (!std::filesystem::create_directories(folder, error) || error) {
        zun::os::SetLastSystemError(error);
        return kShellPathNotFound;
    }
    return 0;
}

struct RegistryKeyHandle {
    std::wstring path;
    bool root = false;
};

HKEY CurrentUserKey() {
    static RegistryKeyHandle root{L"", true};
    return &root;
}

namespace {

zun::os::Registry& UserRegistry() {
    static zun::os::Registry registry;
    return registry;
}

std::wstring Below(HKEY key, const wchar_t* subKey) {
    std::wstring path = key->path;
    if (subKey != nullptr && *subKey != L'\0') {
        if (!path.empty()) path += L'\\';
        path += subKey;
    }
    return path;
}

std::int32_t FromError(const std::error_code& error) {
    if (!error) return ERROR_SUCCESS;
    return error == std::errc::no_such_file_or_directory ? ERROR_FILE_NOT_FOUND
                                                         : ERROR_ACCESS_DENIED;
}

// Copies a value out in the Windows layout, telling the size needed when it does not fit.
std::int32_t CopyValue(const zun::os::RegistryValue& value, DWORD* type, std::uint8_t* data,
                       DWORD* dataSize) {
    std::vector<std::uint8_t> bytes;
    if (const auto* number = std::get_if<std::uint32_t>(&value)) {
        if (type != nullptr) *type = REG_DWORD;
        bytes.resize(sizeof(std::uint32_t));
        std::memcpy(bytes.data(), number, sizeof(std::uint32_t));
    } else {
        if (type != nullptr) *type = REG_SZ;
        const std::wstring& text = std::get<std::wstring>(value);
        bytes.resize((text.size() + 1) * sizeof(wchar_t));
        std::memcpy(bytes.data(), text.c_str(), bytes.size());
    }
    if (dataSize == nullptr) return data == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    const DWORD available = *dataSize;
    *dataSize = static_cast<DWORD>(bytes.size());
    if (data == nullptr) return ERROR_SUCCESS;
    if (available < bytes.size()) return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

}  // namespace

std::int32_t RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD, DWORD, HKEY* result) {
    if (key == nullptr || result == nullptr) return ERROR_INVALID_PARAMETER;
    const std::wstring path = Below(key, subKey);
    if (!path.empty() && !UserRegistry().KeyExists(path)) return ERROR_FILE_NOT_FOUND;
    *result = new RegistryKeyHandle{path, false};
    return ERROR_SUCCESS;
}

std::int32_t RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD, wchar_t*, DWORD, DWORD,
                             const void*, HKEY* result, DWORD* disposition) {
    if (key == nullptr || result == nullptr) return ERROR_INVALID_PARAMETER;
    const std::wstring path = Below(key, subKey);
    const bool existed = UserRegistry().KeyExists(path);
    if (!existed)
        if (const std::int32_t error = FromError(UserRegistry().CreateKey(path))) return error;
    if (disposition != nullptr) *disposition = existed ? 2 : 1;  // opened / created
    *result = new RegistryKeyHandle{path, false};
    return ERROR_SUCCESS;
}

std::int32_t RegCloseKey(HKEY key) {
    if (key == nullptr) return ERROR_INVALID_PARAMETER;
    if (!key->root) delete key;
    return ERROR_SUCCESS;
}

std::int32_t RegDeleteKeyW(HKEY key, const wchar_t* subKey) {
    if (key == nullptr || subKey == nullptr) return ERROR_INVALID_PARAMETER;
    return FromError(UserRegistry().DeleteKey(Below(key, subKey)));
}

std::int32_t RegQueryValueExW(HKEY key, const wchar_t* name, DWORD*, DWORD* type,
                              std::uint8_t* data, DWORD* dataSize) {
    if (key == nullptr) return ERROR_INVALID_PARAMETER;
    const auto value = UserRegistry().GetValue(key->path, name != nullptr ? name : L"");
    if (!value) return ERROR_FILE_NOT_FOUND;
    return CopyValue(*value, type, data, dataSize);
}

std::int32_t RegSetValueExW(HKEY key, const wchar_t* name, DWORD, DWORD type,
                            const std::uint8_t* data, DWORD dataSize) {
    if (key == nullptr || (data == nullptr && dataSize != 0)) return ERROR_INVALID_PARAMETER;
    zun::os::RegistryValue value;
    if (type == REG_DWORD) {
        if (dataSize != sizeof(std::uint32_t)) return ERROR_INVALID_PARAMETER;
        std::uint32_t number = 0;
        std::memcpy(&number, data, sizeof number);
        value = number;
    } else if (type == REG_SZ) {
        std::wstring text(dataSize / sizeof(wchar_t), L'\0');
        if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
        const auto end = text.find(L'\0');
        if (end != std::wstring::npos) text.resize(end);
        value = text;
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    return FromError(UserRegistry().SetValue(key->path, name != nullptr ? name : L"", value));
}

std::int32_t RegDeleteValueW(HKEY key, const wchar_t* name) {
    if (key == nullptr) return ERROR_INVALID_PARAMETER;
    const std::wstring valueName = name != nullptr ? name : L"";
    if (!UserRegistry().GetValue(key->path, valueName)) return ERROR_FILE_NOT_FOUND;
    return FromError(UserRegistry().DeleteValue(key->path, valueName));
}

std::int32_t RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD*,
                           DWORD* type, std::uint8_t* data, DWORD* dataSize) {
    if (key == nullptr || name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
    const auto values = UserRegistry().Values(key->path);
    if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
    const zun::os::RegistryEntry& entry = values[index];
    if (entry.name.size() + 1 > *nameSize) {
        *nameSize = static_cast<DWORD>(entry.name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::wmemcpy(name, entry.name.c_str(), entry.name.size() + 1);
    *nameSize = static_cast<DWORD>(entry.name.size());
    return CopyValue(entry.value, type, data, dataSize);
}

}  // namespace zun::win32
