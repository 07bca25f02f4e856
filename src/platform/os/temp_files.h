// Temporary files in the private folder of the process (c:\tmp). A name is only handed out
// together with the file, created exclusively, so no other process or thread can take it between
// the naming and the opening.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zun::os {

// Creates a new empty file named `prefix` + a unique part + `extension` in `folder` (the private
// temporary folder when empty) with O_EXCL and mode 0600, and returns its path. Nothing on
// failure (the system error is set).
std::optional<std::filesystem::path> CreateTempFile(std::wstring_view prefix,
                                                    std::wstring_view extension = {},
                                                    const std::filesystem::path& folder = {});

// A temporary file that is removed when this object goes.
class TempFile {
public:
    explicit TempFile(std::wstring_view prefix, std::wstring_view extension = {});
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& Path() const { return path_; }
    // Keeps the file when this object goes.
    void Release() { path_.clear(); }

private:
    std::filesystem::path path_;
};

}  // namespace zun::os
