// Paths, support files, free names, folders, the debug log and the shell.
#include "shell/path_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>

#include "platform/cad/editor.h"
#include "platform/os/file_replace.h"
#include "platform/os/numbers.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/os/scratch_names.h"
#include "platform/os/system_error.h"
#include "platform/os/text.h"
#include "platform/os/win32.h"
#include "shell/error_report.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "shell/text_convert.h"
#include "support/qova_prompts.h"

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kDebugLog = L"c:/temp/debugZunARX.txt";
constexpr const wchar_t* kTempImagePrefix = L"image";
constexpr int32_t kTempImageCounterEnd = 9999;
// Scratch files beside a name are "NAME.part-", the process id, "-" and six characters.
constexpr std::string_view kScratchInfix = ".part-";
constexpr std::size_t kExtensionPartLimit = 10;

struct PathState {
    int32_t tempImageCounter = 1;
};

PathState& Paths() {
    static PathState state;
    return state;
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool Exists(std::wstring_view path) {
    std::error_code error;
    return fs::exists(zun::os::NativePath(path), error);
}

// Creates the file exclusively; false when it exists or cannot be made.
bool CreateExclusively(const std::wstring& path) {
    const int fd = ::open(zun::os::NativePath(path).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0) {
        zun::os::TakeErrno();
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

int32_t FindFileOnSearchPath(const wchar_t* name, wchar_t* result, std::size_t capacity) {
    return acedFindFile(name, result, capacity);
}

int32_t zun_FindFile(const char* name, char* result) {
    wchar_t wideName[kFindFileBuffer];
    if (!NarrowToWideBuffer(name, wideName, kFindFileBuffer)) return RTERROR;
    wchar_t widePath[kFindFileBuffer + 1];
    const int32_t status = FindFileOnSearchPath(wideName, widePath, kFindFileBuffer + 1);
    if (status != RTNORM) return status;
    char narrow[kFindFileBuffer];
    if (!WideToNarrow(widePath, narrow, kFindFileBuffer)) {
        ReportLastSystemError();
        acedPrompt(FormatPrompt(prompt::kPathNotConverted, widePath).c_str());
        return RTERROR;
    }
    std::memcpy(result, narrow, std::strlen(narrow) + 1);
    return RTNORM;
}

void ToBackslashes(std::wstring& path) {
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
}

void SplitPath(std::wstring_view path, std::wstring& drive, std::wstring& folder,
               std::wstring& name, std::wstring& extension) {
    drive.clear();
    folder.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!IsSeparator(path[i])) continue;
        folder.append(path.substr(start, i - start));
        folder += L'\\';
        start = i + 1;
    }
    const std::wstring_view rest = path.substr(start);
    const std::size_t dot = rest.rfind(L'.');
    if (dot == std::wstring_view::npos) {
        name.assign(rest);
        extension.clear();
        return;
    }
    name.assign(rest.substr(0, dot));
    extension.assign(rest.substr(dot, kExtensionPartLimit));
}

std::wstring JoinPath(std::wstring_view drive, std::wstring_view folder, std::wstring_view name,
                      std::wstring_view extension) {
    std::wstring path(drive);
    path += folder;
    path += name;
    path += extension;
    return path;
}

void TruncateToFolder(std::wstring& path) {
    std::size_t at = path.rfind(L'\\');
    if (at == std::wstring::npos) at = path.rfind(L'/');
    if (at != std::wstring::npos) path.resize(at + 1);
}

int32_t PathPartsEqual(const wchar_t* path1, const wchar_t* path2, int32_t folder, int32_t name,
                       int32_t extension) {
    if (!path1 || !path2) return 0;
    std::wstring d1, f1, n1, e1, d2, f2, n2, e2;
    SplitPath(path1, d1, f1, n1, e1);
    SplitPath(path2, d2, f2, n2, e2);
    const auto same = [](const std::wstring& a, const std::wstring& b) {
        return !a.empty() && !b.empty() && zun::os::EqualIgnoringCase(a, b);
    };
    if (folder && !same(f1, f2)) return 0;
    if (name && !same(n1, n2)) return 0;
    if (extension && !same(e1, e2)) return 0;
    return 1;
}

int32_t FolderExists(std::wstring_view drive, std::wstring_view folder) {
    std::wstring joined(drive);
    joined += folder;
    if (joined.empty()) return 1;
    if (IsSeparator(joined.back())) joined.pop_back();
    if (joined.empty() || joined.back() == L':') return 1;
    return Exists(joined) ? 1 : 0;
}

int32_t FileExists(const wchar_t* path) {
    return path && *path && Exists(path) ? 1 : 0;
}

int32_t IsFileWritable(const wchar_t* path) {
    return path && *path && zun::win32::_waccess(path, 6) == 0 ? 1 : 0;
}

int32_t IsFileReadable(const wchar_t* path) {
    return path && *path && zun::win32::_waccess(path, 4) == 0 ? 1 : 0;
}

int32_t RemoveFileIfExists(const wchar_t* path) {
    if (!FileExists(path)) return 1;
    return zun::win32::_wremove(path) == 0 ? 1 : 0;
}

int32_t MakeTempImagePath(std::wstring& path, std::wstring_view extension,
                          std::wstring_view fallbackPrefix) {
    std::wstring prefix(fallbackPrefix);
    const fs::path& folder = zun::os::PrivateTempFolder();
    if (!folder.empty()) prefix = zun::os::WidePath(folder / kTempImagePrefix);
    int32_t& counter = Paths().tempImageCounter;
    while (counter < kTempImageCounterEnd) {
        const std::wstring candidate =
            prefix + L"i" + std::to_wstring(counter) + L"." + std::wstring(extension);
        ++counter;
        if (CreateExclusively(candidate)) {
            path = candidate;
            return 1;
        }
    }
    return 0;
}

namespace {

bool SameBytes(const fs::path& first, const fs::path& second) {
    std::string a, b;
    return !zun::os::ReadFileContents(first, a) && !zun::os::ReadFileContents(second, b) && a == b;
}

// "<stem>_<n><ext>" of a path, the extension being the text from the name's last dot.
std::wstring NumberedName(const std::wstring& path, int32_t number) {
    const size_t slash = path.find_last_of(L"/\\");
    const size_t dot = path.rfind(L'.');
    const size_t cut = dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)
                           ? path.size()
                           : dot;
    return path.substr(0, cut) + L"_" + std::to_wstring(number) + path.substr(cut);
}

}  // namespace

std::wstring MakeScratchFileBeside(const std::wstring& beside) {
    // Those a killed job left beside the same name go first.
    const fs::path native = zun::os::NativePath(beside);
    zun::os::RemoveEndedScratch(native, {}, kScratchInfix);
    std::string pattern = zun::os::ScratchPattern(native, {}, kScratchInfix);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        zun::os::TakeErrno();
        return {};
    }
    // The file becomes one of the job's outputs: it gets the mode a new file gets (the umask's),
    // not the owner-only mode of a temporary one.
    ::fchmod(fd, zun::os::NewFileMode());
    ::close(fd);
    return zun::os::WidePath(fs::path(pattern));
}

int32_t TakeOwnFileName(const std::wstring& written, const std::wstring& candidate) {
    const fs::path source = zun::os::NativePath(written);
    const fs::path target = zun::os::NativePath(candidate);
    if (::link(source.c_str(), target.c_str()) == 0) return 1;
    if (errno == EEXIST) return SameBytes(source, target) ? 1 : 0;
    zun::os::TakeErrno();
    return -1;
}

std::wstring PlaceOwnFile(const std::wstring& written, const std::wstring& wanted) {
    std::wstring placed;
    for (int32_t number = 1; number <= kLastNameNumber && placed.empty(); ++number) {
        const std::wstring candidate = number == 1 ? wanted : NumberedName(wanted, number);
        const int32_t taken = TakeOwnFileName(written, candidate);
        if (taken < 0) break;
        if (taken > 0) placed = candidate;
    }
    std::error_code ignored;
    fs::remove(zun::os::NativePath(written), ignored);
    return placed;
}

int32_t MakeTempImageName(std::wstring& prefix) {
    for (int32_t n = 1; n <= kLastNameNumber; ++n) {
        const std::wstring candidate = prefix + L"zun" + std::to_wstring(n) + L".tif";
        if (!Exists(candidate)) {
            prefix = candidate;
            return 1;
        }
    }
    return 0;
}

int32_t MakeUniqueFileName(std::wstring& path, std::wstring_view extension) {
    if (!Exists(path)) return 1;
    // The number goes before the extension of the file name, never into a folder's name.
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i])) nameStart = i + 1;
    const std::size_t dot = path.rfind(L'.');
    const std::size_t stem = dot != std::wstring::npos && dot >= nameStart ? dot : path.size();
    const std::wstring base = path.substr(0, stem);
    for (int32_t n = 1; n <= kLastNameNumber; ++n) {
        const std::wstring candidate = base + std::to_wstring(n) + L"." + std::wstring(extension);
        if (!Exists(candidate)) {
            path = candidate;
            return 1;
        }
    }
    return 0;
}

int32_t GetDocumentsFolder(std::wstring& path) {
    const fs::path folder = zun::os::DocumentsFolder();
    if (folder.empty()) return 0;
    path = zun::os::WidePath(folder);
    return 1;
}

int32_t CreateFolderTree(std::wstring_view path) {
    std::error_code error;
    const fs::path native = zun::os::NativePath(path);
    if (fs::is_directory(native, error)) return 1;
    fs::create_directories(native, error);
    if (error) {
        zun::os::SetLastSystemError(error);
        return 0;
    }
    return 1;
}

int32_t BuildPerUserFolderPath(std::wstring& path) {
    std::wstring folder;
    if (!GetDocumentsFolder(folder)) return 0;
    folder += L"/ZUN/QOVA";
    folder += GetPrompt(prompt::kUserFolderVersion);
    folder += L"/";
    folder += GetPrompt(prompt::kUserFolderOutput);
    path = folder;
    return CreateFolderTree(folder);
}

int32_t RunProgram(const wchar_t* fileName) {
    if (!fileName) return 0;
    const zun::os::ProgramResult result =
        zun::os::RunProgram({zun::os::NativePath(std::wstring_view(fileName)).string()}, false);
    return result.error ? 0 : 1;
}

int32_t OpenWithShell(const wchar_t* fileName) {
    if (!fileName) return 0;
    return zun::win32::ShellExecuteW(nullptr, L"open", fileName, nullptr, nullptr, 1) > 32 ? 1 : 0;
}

void WriteDebugLog(const wchar_t* first, const wchar_t* second) {
    std::FILE* log = zun::win32::_wfopen(kDebugLog, L"a");
    if (!log) return;
    const std::string line = zun::os::WideToUtf8(first ? first : L"") + " : " +
                             zun::os::WideToUtf8(second ? second : L"") + "\n";
    std::fputs(line.c_str(), log);
    std::fclose(log);
}

void WriteDebugLogNarrow(const char* first, const char* second) {
    WriteDebugLog(zun::os::Utf8ToWide(first ? first : "").c_str(),
                  zun::os::Utf8ToWide(second ? second : "").c_str());
}

double ParseLength(std::wstring_view text, const RastSettings& settings) {
    double value = zun::os::ParseDoublePrefix(text);
    if (!(value >= 0) || std::isinf(value)) value = 0;
    if (settings.units == kUnitsMillimetres) value /= kMillimetresPerInch;
    return value;
}

int32_t ParseTwoNumbers(double& first, double& second, std::wstring_view text,
                        std::wstring_view separators) {
    const std::size_t at = text.find_first_of(separators);
    if (at == std::wstring_view::npos) return 0;
    const double a = zun::os::ParseDoublePrefix(text.substr(0, at));
    const double b = zun::os::ParseDoublePrefix(text.substr(at + 1));
    if (!(a > 0) || !(b > 0) || std::isinf(a) || std::isinf(b)) return 0;
    first = a;
    second = b;
    return 1;
}

int32_t ScanText(std::wstring_view text, int32_t& value) {
    std::size_t used = 0;
    const int32_t read = zun::os::ParseInt32Prefix(text, &used);
    if (used == 0) return 0;
    value = read;
    return 1;
}

int32_t ScanText(std::wstring_view text, double& value) {
    std::size_t used = 0;
    const double read = zun::os::ParseDoublePrefix(text, &used);
    if (used == 0) return 0;
    value = read;
    return 1;
}
