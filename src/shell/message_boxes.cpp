// Message boxes with the module's caption; see message_boxes.h.
#include "shell/message_boxes.h"

#include "platform/ui/message_box.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"
#include "support/qovadlg_prompts.h"

int32_t ShowPromptMessage(void* /*owner*/, const wchar_t* text, uint32_t type) {
    return MessageBoxW(nullptr, text ? text : L"", GetPrompt(prompt::kMessageCaption), type);
}

int32_t ShowWarningMessage(const wchar_t* text) {
    ShowPromptMessage(nullptr, text, kBoxWarning);
    return 1;
}

int32_t AskOkCancel(const wchar_t* text, int32_t* answer) {
    const int32_t button = ShowPromptMessage(nullptr, text, kBoxWarningOkCancel);
    if (answer && button == kButtonOk) *answer = 1;
    if (answer && button == kButtonCancel) *answer = 0;
    return 1;
}

int32_t AskYesNoCancel(const wchar_t* text, int32_t* answer) {
    const int32_t button = MessageBoxW(nullptr, text ? text : L"",
                                       GetDlgPrompt(dlgprompt::kQuestionCaption), kBoxYesNoCancel);
    if (answer) *answer = button == kButtonYes ? 1 : 0;
    return button == kButtonYes || button == kButtonNo ? 1 : 0;
}
