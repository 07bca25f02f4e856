// Paths as the plug-in writes them, and the folders of the process.
//
// The plug-in writes Windows paths. Here both separators are read and `/` is written; the case of
// a name is never changed. A leading drive ("d:") names the root of the one file system, except
// for two folders that the plug-in uses by name:
//   c:\tmp   a private folder of this process (made with mkdtemp, removed when the process ends),
//            so two processes never share temporary files;
//   c:\temp  the user's state folder: $XDG_STATE_HOME/zunrx, else ~/.local/state/zunrx.
// Both are matched ignoring case and with either separator. Support files and fonts are found
// ignoring the case of their names, since the plug-in names them as a case-blind system would.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zun::os {

// `\` turned into `/`; the case of names is kept.
std::wstring ForwardSlashes(std::wstring_view path);

// The file-system path for a path as the plug-in writes it: separators, drive and the two mapped
// folders resolved. When a mapped folder cannot be made, the result names a folder that does not
// exist, so that opening fails with the system's error rather than using the working folder.
std::filesystem::path NativePath(std::wstring_view path);
std::filesystem::path NativePath(std::string_view utf8Path);
// A file-system path as wide text with `/` separators.
std::wstring WidePath(const std::filesystem::path& path);

// The private temporary folder of the process, made on first use (mode 0700, in the user's own
// folder "zunrx.UID" of $TMPDIR or /tmp, or in $TMPDIR itself when that folder is not the user's
// alone). Empty when it cannot be made; the system error is then set.
const std::filesystem::path& PrivateTempFolder();
// Removes the private folders that processes which were killed left behind (those whose lock no
// living process holds); done once a process, and before its own private folder is made.
void ClearAbandonedTempFolders();
// The user's state folder (c:\temp), made on first use; empty when it cannot be made.
const std::filesystem::path& StateFolder();
// The folder of the registry file: $XDG_CONFIG_HOME/zunrx, else ~/.config/zunrx; made on use.
std::filesystem::path ConfigFolder();
// The user's documents folder: $XDG_DOCUMENTS_DIR, else ~/Documents (made when missing).
std::filesystem::path DocumentsFolder();

// Finds `relative` (one or more names separated by either separator) below `folder`, matching
// each name exactly first and then ignoring case. Nothing when there is no such file or folder.
std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder,
                                                      std::wstring_view relative);
// Looks for `name` as written in each folder in turn, then ignoring case in each in turn (see
// FindIgnoringCase). An absolute name, or one with a folder that exists as written, is returned
// as it is when it exists.
std::optional<std::filesystem::path> FindSupportFile(
    std::wstring_view name, std::span<const std::filesystem::path> folders);
// Looks for a font file by name (such as "txt.shx" or "DejaVuSans.ttf") in `folders` and then in
// the system's font folders, searching their subfolders, ignoring case.
std::optional<std::filesystem::path> FindFontFile(std::wstring_view name,
                                                  std::span<const std::filesystem::path> folders);

// The full path of the running executable (GetModuleFileName of the host).
std::filesystem::path ExecutablePath();

}  // namespace zun::os
