// Thin functions under the Windows names that the plug-in calls, over the real work of this
// layer. They keep the plug-in's code close to how it reads elsewhere; new code should call the
// zun::os functions directly. Paths are wide text as the plug-in writes them (see paths.h);
// narrow text is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace zun::win32 {

using DWORD = std::uint32_t;
using HANDLE = void*;

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD CP_ACP = 0;
inline constexpr DWORD CP_UTF8 = 65001;
inline constexpr DWORD kFormatMessageFromSystem = 0x1000;  // FORMAT_MESSAGE_FROM_SYSTEM
inline constexpr DWORD kFormatMessageIgnoreInserts = 0x200;

// The thread's last system error (see system_error.h).
DWORD GetLastError();
void SetLastError(DWORD error);
// The system's text of `messageId` into `buffer` of `size` characters (terminated); returns the
// length, or 0 when it does not fit. Only the system message table is offered; `flags`,
// `source`, `languageId` and `arguments` are accepted and not used.
DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     wchar_t* buffer, DWORD size, void* arguments);

// Conversions between narrow text (UTF-8 for CP_ACP and CP_UTF8, 1252 for 1252) and wide text.
// `sourceLength` -1 means up to and with the terminator. With `destinationSize` 0 the needed size
// is returned; otherwise the number written, or 0 when it does not fit or the code page is
// unknown (the last error is then set).
std::int32_t MultiByteToWideChar(DWORD codePage, DWORD flags, const char* source,
                                 std::int32_t sourceLength, wchar_t* destination,
                                 std::int32_t destinationSize);
std::int32_t WideCharToMultiByte(DWORD codePage, DWORD flags, const wchar_t* source,
                                 std::int32_t sourceLength, char* destination,
                                 std::int32_t destinationSize, const char* defaultChar,
                                 std::int32_t* usedDefaultChar);

// Private heaps over zun::os::PrivateHeap. Options and sizes are accepted and not used.
HANDLE HeapCreate(DWORD options, std::size_t initialSize, std::size_t maximumSize);
void* HeapAlloc(HANDLE heap, DWORD flags, std::size_t bytes);  // flag 8 clears the block
std::int32_t HeapFree(HANDLE heap, DWORD flags, void* block);
std::int32_t HeapDestroy(HANDLE heap);

// Shell execute: `verb` "open" (or null) opens the file with its default program; a program file
// (executable) is started with no arguments. Returns a value above 32 on success, as the original
// convention has it, else 2 (file not found) or 5 (access denied) or 31 (no association).
std::intptr_t ShellExecuteW(void* owner, const wchar_t* verb, const wchar_t* file,
                            const wchar_t* parameters, const wchar_t* folder,
                            std::int32_t showCommand);

// C run-time texts to numbers, C locale, saturating.
double _wtof(const wchar_t* text);
std::int32_t _wtoi(const wchar_t* text);

// Case-blind comparison of wide texts (null sorts first).
std::int32_t _wcsicmp(const wchar_t* a, const wchar_t* b);
std::int32_t _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count);

// Files by wide path, mapped as paths.h describes.
std::FILE* _wfopen(const wchar_t* path, const wchar_t* mode);
std::int32_t _wremove(const wchar_t* path);                     // 0 or -1 (last error set)
std::int32_t _wrename(const wchar_t* from, const wchar_t* to);  // 0 or -1
std::int32_t _waccess(const wchar_t* path, std::int32_t mode);  // mode 0 exists, 2 write,
                                                                // 4 read, 6 both; 0 or -1
// Files as the Windows calls name them; 1 on success, 0 on failure with the last error set.
std::int32_t DeleteFileW(const wchar_t* path);
// Fails when `to` exists, as the Windows call does.
std::int32_t MoveFileW(const wchar_t* from, const wchar_t* to);
// Copies through a replacement (see file_replace.h), so a failed copy leaves `to` as it was.
std::int32_t CopyFileW(const wchar_t* from, const wchar_t* to, std::int32_t failIfExists);
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
DWORD GetFileAttributesW(const wchar_t* path);

// A new, empty file with a unique name made of `folder` (mapped; the private temporary folder
// when null) and `prefix`, created exclusively so the name is the caller's. The name is
// malloc'ed (free it with free()); null on failure.
wchar_t* _wtempnam(const wchar_t* folder, const wchar_t* prefix);

// The running program's path into `buffer` of `size` characters; its length, or 0.
DWORD GetModuleFileNameW(void* module, wchar_t* buffer, DWORD size);
// The longest path a fixed buffer is made for, in characters.
inline constexpr std::size_t MAX_PATH = 260;

// Makes a folder and its missing parents: 0 when made, 183 when it already exists, 3 when it
// cannot be made.
std::int32_t SHCreateDirectoryExW(void* owner, const wchar_t* path, const void* security);

// The registry (see registry.h) under the Windows names. Only the current user's tree is offered;
// a key handle remembers its path. Results are Windows error numbers.
struct RegistryKeyHandle;
using HKEY = RegistryKeyHandle*;
HKEY CurrentUserKey();
inline const HKEY HKEY_CURRENT_USER = CurrentUserKey();
inline constexpr std::int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::int32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::int32_t ERROR_MORE_DATA = 234;
inline constexpr std::int32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_WRITE = 0x20006;
std::int32_t RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, DWORD access,
                           HKEY* result);
std::int32_t RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD reserved, wchar_t* keyClass,
                             DWORD options, DWORD access, const void* security, HKEY* result,
                             DWORD* disposition);
std::int32_t RegCloseKey(HKEY key);
std::int32_t RegDeleteKeyW(HKEY key, const wchar_t* subKey);
// REG_SZ data is wide text with its terminator; sizes are in bytes.
std::int32_t RegQueryValueExW(HKEY key, const wchar_t* name, DWORD* reserved, DWORD* type,
                              std::uint8_t* data, DWORD* dataSize);
std::int32_t RegSetValueExW(HKEY key, const wchar_t* name, DWORD reserved, DWORD type,
                            const std::uint8_t* data, DWORD dataSize);
std::int32_t RegDeleteValueW(HKEY key, const wchar_t* name);
// The value at `index` (0 up): its name into `name` (`nameSize` in characters, in and out).
std::int32_t RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD* reserved,
                           DWORD* type, std::uint8_t* data, DWORD* dataSize);

}  // namespace zun::win32
