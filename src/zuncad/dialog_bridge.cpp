// Dialogs answered on the command line; see dialog_bridge.h.
#include "zuncad/dialog_bridge.h"

#include "platform/cad/editor_core.h"
#include "platform/cad/editor_text.h"
#include "platform/ui/file_dialog.h"

namespace zun::zuncad {

namespace {

constexpr const wchar_t* kDrawingFilter = L"Drawing (*.dxf)|*.dxf|All files (*.*)|*.*||";
constexpr const wchar_t* kDrawingExtension = L"dxf";

}  // namespace

void DialogBridge::Show(std::wstring_view text) {
    cad::TheEditor().PrintLine(text);
}

std::optional<std::wstring> DialogBridge::ReadAnswer(std::wstring_view title) {
    const std::wstring prompt = L"\n" + std::wstring(title) + L"> ";
    const cad::Reply reply = cad::TheEditor().Ask(prompt, false);
    switch (reply.kind) {
        case cad::Answer::Kind::kText:
            return cad::WideFromUtf8(reply.text);
        case cad::Answer::Kind::kEnter:
            return std::wstring();
        default:
            return std::nullopt;
    }
}

void DialogBridge::Refuse(std::wstring_view answer, std::wstring_view why) {
    cad::Reply reply;
    reply.kind = cad::Answer::Kind::kText;
    reply.text = cad::Utf8FromWide(answer);
    reply.origin = cad::TheEditor().LastOrigin();
    cad::TheEditor().Refuse(reply, why);
}

std::optional<std::wstring> AskDrawingFile(const cad::FileQuestion& question) {
    ui::FileDialogRequest request;
    request.kind = question.save ? ui::FileDialogKind::kSave : ui::FileDialogKind::kOpen;
    request.title = question.title;
    request.fileName = question.initial;
    request.filter = kDrawingFilter;
    request.defaultExtension = kDrawingExtension;
    request.fileMustExist = !question.save;
    request.overwritePrompt = question.save;
    const std::optional<ui::FileDialogResult> result = ui::RunFileDialog(request);
    if (!result) return std::nullopt;
    return result->path;
}

}  // namespace zun::zuncad
