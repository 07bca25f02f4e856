// Exclusive temporary files; see temp_files.h.
//
// The unique part is six characters chosen by mkstemps, which opens the file with O_CREAT |
// O_EXCL and retries on a clash, so the name is the caller's once it is returned.
#include "platform/os/temp_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/os/paths.h"
#include "platform/os/system_error.h"
#include "platform/os/text.h"

namespace zun::os {

namespace fs = std::filesystem;

std::optional<fs::path> CreateTempFile(std::wstring_view prefix, std::wstring_view extension,
                                       const fs::path& folder) {
    const fs::path where = folder.empty() ? PrivateTempFolder() : folder;
    if (where.empty()) return std::nullopt;
    std::wstring safePrefix(prefix);
    for (wchar_t& c : safePrefix)
        if (c == L'/' || c == L'\\') c = L'_';
    std::string suffix;
    if (!extension.empty()) suffix = (extension[0] == L'.' ? "" : ".") + WideToUtf8(extension);
    std::string pattern = (where / (WideToUtf8(safePrefix) + "XXXXXX" + suffix)).string();
    const int descriptor = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (descriptor < 0) {
        TakeErrno();
        return std::nullopt;
    }
    close(descriptor);
    return fs::path(pattern);
}

TempFile::TempFile(std::wstring_view prefix, std::wstring_view extension) {
    if (auto path = CreateTempFile(prefix, extension)) path_ = std::move(*path);
}

TempFile::~TempFile() {
    if (!path_.empty()) unlink(path_.c_str());
}

}  // namespace zun::os
