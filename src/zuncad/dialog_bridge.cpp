// Dialogs answered on the command line; see dialog_bridge.h.
#include "zuncad/dialog_bridge.h"

#include "platform/cad/editor_core.h"
#include "platform/cad/editor_text.h"

namespace zun::zuncad {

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

}  // namespace zun::zuncad
