// Messages to the user: a box or the command line.
#include "shell/command_line_output.h"

#include <cstdio>

#include "platform/cad/editor.h"
#include "shell/host_version.h"
#include "shell/message_boxes.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

bool UseBoxes() {
    return HostVersion() > kLastHostWithoutBoxes && DialogsEnabledFlag() != 0;
}

void Bell() {
    std::fputc('\a', stdout);
    std::fflush(stdout);
}

}  // namespace

void ShowMessage(const wchar_t* text) {
    if (UseBoxes()) {
        ShowWarningMessage(text);
        return;
    }
    PromptLine(text);
    Bell();
}

void ShowPrompt(const wchar_t* text) {
    if (UseBoxes()) {
        ShowWarningMessage(text);
        return;
    }
    PromptLine(text);
}

void PrintAndShowMessage(const wchar_t* text) {
    const bool boxes = UseBoxes();
    if (!boxes) Bell();
    acutPrintf(L"%s\n", text ? text : L"");
    if (boxes) ShowWarningMessage(text);
}

void PromptLine(const wchar_t* text) {
    acedPrompt(L"\n");
    acedPrompt(text ? text : L"");
}

void MessageLine(const wchar_t* text) {
    PromptLine(text);
    acedPrompt(L"\n");
}

Acad::ErrorStatus PrintAcadError(Acad::ErrorStatus status, const wchar_t* label) {
    if (status == Acad::eOk) return status;
    if (label)
        acutPrintf(L" %s: %s \n", label, acadErrorStatusText(status));
    else
        acutPrintf(L" Error: %s \n", acadErrorStatusText(status));
    return status;
}

void ReportCommandError(const wchar_t* name, const wchar_t* second) {
    acedPrompt(FormatPrompt(prompt::kCommandError, name ? name : L"").c_str());
    Bell();
    if (second) PromptLine(second);
}

int32_t ShowTextScreen() {
    return acedTextPage() == RTNORM ? 1 : 0;
}

int32_t ShowGraphicsScreen() {
    return acedGraphScr() == RTNORM ? 1 : 0;
}

void PrintFormattedText(std::wstring text) {
    if (text.size() > kPrintBufferLimit) text.resize(kPrintBufferLimit);
    acutPrintf(L"%s", text.c_str());
}
