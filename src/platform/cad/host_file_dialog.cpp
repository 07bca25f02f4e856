// The file dialog the host's commands use; see host_file_dialog.h.
#include "platform/cad/host_file_dialog.h"

#include <utility>

#include "platform/cad/editor_sysvars.h"

namespace zun::cad {

namespace {

struct FileDialogState {
    FileDialogFunction dialog;
};

FileDialogState& State() {
    static FileDialogState state;
    return state;
}

}  // namespace

void SetFileDialog(FileDialogFunction dialog) {
    State().dialog = std::move(dialog);
}

bool FileDialogWanted() {
    return State().dialog && SysvarInt(L"FILEDIA", 0) == 1;
}

std::optional<std::wstring> AskFileByDialog(const FileQuestion& question) {
    if (!State().dialog) return std::nullopt;
    return State().dialog(question);
}

}  // namespace zun::cad
