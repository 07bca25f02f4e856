// Connects the dialogs to the command line: a dialog shows itself as text in the transcript and
// reads its answers ("key = value", "press key", "accept"...) through the editor's questions, so
// the terminal and scripts answer dialogs like any other question. A refused dialog answer stops
// a script as any refused answer does.
#pragma once

#include "platform/ui/console.h"

namespace zun::zuncad {

class DialogBridge : public ui::DialogConsole {
public:
    void Show(std::wstring_view text) override;
    std::optional<std::wstring> ReadAnswer(std::wstring_view title) override;
    void Refuse(std::wstring_view answer, std::wstring_view why) override;
};

}  // namespace zun::zuncad
