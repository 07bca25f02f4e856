// The command-line MText editor. Paragraphs are joined with the paragraph code "\P"; a
// backslash typed by the user is kept as a literal backslash ("\\"), and so are braces, so
// that what is typed is what the text says.
#include "platform/cad/mtext_editor.h"

#include <string>
#include <vector>

#include "platform/cad/database_resbuf.h"
#include "platform/cad/input_functions.h"

namespace {

constexpr size_t kLineCapacity = 2048;

std::wstring Escaped(const std::wstring& typed) {
    std::wstring out;
    for (const wchar_t c : typed) {
        if (c == L'\\' || c == L'{' || c == L'}') out.push_back(L'\\');
        out.push_back(c);
    }
    return out;
}

}  // namespace

int acedEditMTextInteractive(AcDbMText* mtext, bool /*useNewUI*/, bool allowTabs) {
    if (!mtext) return 0;
    const std::wstring current = mtext->text();
    std::wstring contents;
    std::vector<ACHAR> buffer(kLineCapacity);
    for (int32_t line = 0;; ++line) {
        const std::wstring prompt =
            line == 0 && !current.empty() ? L"\nText <" + current + L">: " : L"\nText: ";
        if (acedGetString(1, prompt.c_str(), buffer.data(), buffer.size()) != RTNORM) return 0;
        std::wstring typed = buffer.data();
        if (!allowTabs) {
            for (wchar_t& c : typed) {
                if (c == L'\t') c = L' ';
            }
        }
        if (typed.empty()) {
            if (line == 0) return current.empty() ? 0 : 1;
            break;
        }
        if (line > 0) contents += L"\\P";
        contents += Escaped(typed);
    }
    return mtext->setContents(contents.c_str()) >= 0 ? 1 : 0;
}
