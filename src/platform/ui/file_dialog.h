// The common file dialogs, open and save, as a model answered through the console (see
// console.h). A filter is the string the plug-in builds: "Description|*.a;*.b|Description|*.c||"
// (pairs of description and patterns, "|" separated; a doubled "|" or the end closes it).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zun::ui {

struct FileFilter {
    std::wstring description;
    std::vector<std::wstring> patterns;  // "*.TIF", "*.*"; matched ignoring case
};

// Splits a "|"-separated filter string; an odd trailing description is dropped.
std::vector<FileFilter> ParseFilterString(const std::wstring& filter);

enum class FileDialogKind : std::uint8_t { kOpen, kSave };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::kOpen;
    std::wstring title;
    std::wstring folder;            // initial folder; the working folder when empty
    std::wstring fileName;          // initial name (may hold a folder)
    std::wstring filter;            // see above
    std::int32_t filterIndex = 1;   // 1-based selected type
    std::wstring defaultExtension;  // without the dot; appended to a name typed without one
    bool fileMustExist = false;     // open: refuse a name that does not exist
    bool pathMustExist = true;      // refuse a name whose folder does not exist
    bool overwritePrompt = false;   // save: ask (a Yes/No box) before an existing file is replaced
    // Called when the user changes the type, with the new 1-based index and the current name;
    // returns the name to show (for instance with the extension of the new type).
    std::function<std::wstring(std::int32_t index, const std::wstring& name)> onTypeChange;
    // Called before accepting, with the chosen index and name; returns the name to accept.
    std::function<std::wstring(std::int32_t index, const std::wstring& name)> onAccept;
};

struct FileDialogResult {
    std::wstring path;               // as chosen (folder joined with the name, `/` separators)
    std::int32_t filterIndex = 1;    // 1-based type chosen
    std::wstring FileTitle() const;  // the name without folder
    std::wstring Extension() const;  // without the dot; empty when none
};

// Shows the dialog and returns the choice, or nothing when cancelled.
std::optional<FileDialogResult> RunFileDialog(const FileDialogRequest& request);

}  // namespace zun::ui
