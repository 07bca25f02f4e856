// How the host's commands ask for a drawing's file name. With FILEDIA at 1 they ask through a file
// dialog, which the program installs (the dialogs live above this library); with FILEDIA at 0, or
// when no dialog is installed, they ask on the command line.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zun::cad {

struct FileQuestion {
    bool save = false;     // a save dialog (asks before replacing a file), else an open dialog
    std::wstring title;    // the question, e.g. "Save drawing as"
    std::wstring initial;  // the name shown at first; may be empty
};

// Shows the dialog; the chosen path, or nothing when the dialog was cancelled.
using FileDialogFunction = std::function<std::optional<std::wstring>(const FileQuestion&)>;

// Installs the dialog the commands use when FILEDIA is 1; an empty function removes it.
void SetFileDialog(FileDialogFunction dialog);
// True when FILEDIA is 1 and a dialog is installed.
bool FileDialogWanted();
// Asks through the installed dialog; nothing when it was cancelled.
std::optional<std::wstring> AskFileByDialog(const FileQuestion& question);

}  // namespace zun::cad
