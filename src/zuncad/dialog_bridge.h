// Connects the dialogs to the command line: a dialog shows itself as text in the transcript and
// reads its answers ("key = value", "press key", "accept"...) through the editor's questions, so
// the terminal and scripts answer dialogs like any other question. A refused dialog answer stops
// a script as any refused answer does. The host's file questions (FILEDIA 1) go to the file
// dialog, answered the same way.
#pragma once

#include <optional>
#include <string>

#include "platform/cad/host_file_dialog.h"
#include "platform/ui/console.h"

namespace zun::zuncad {

class DialogBridge : public ui::DialogConsole {
public:
    void Show(std::wstring_view text) override;
    std::optional<std::wstring> ReadAnswer(std::wstring_view title) override;
    void Refuse(std::wstring_view answer, std::wstring_view why) override;
};

// The file dialog of the host's commands: a drawing to open (it must exist) or a name to save to
// (replacing a file is asked first). The chosen path, or nothing when cancelled.
std::optional<std::wstring> AskDrawingFile(const cad::FileQuestion& question);

}  // namespace zun::zuncad
