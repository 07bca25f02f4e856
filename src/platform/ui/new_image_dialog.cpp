// The new-image dialog answered through the console.
#include "platform/ui/new_image_dialog.h"

#include <cwctype>
#include <sstream>
#include <string>

#include "platform/ui/console.h"

namespace zun::ui {

namespace {

constexpr const wchar_t* kTitle = L"New image";

std::wstring Listing(const NewImageSettings& s) {
    std::wostringstream out;
    out << kTitle << L"\n  resolution = " << s.resolution << L"\n  width = " << s.width
        << L"\n  height = " << s.height << L"\n  window = " << s.useWindow
        << L"\n  (accept | cancel)\n";
    return out.str();
}

}  // namespace

int32_t RunNewImageDialog(NewImageSettings* settings) {
    NewImageSettings edited = *settings;
    DialogConsole& console = Console();
    console.Show(Listing(edited));
    for (;;) {
        const std::optional<std::wstring> answer = console.ReadAnswer(kTitle);
        if (!answer) return 0;
        std::wstring text = *answer;
        for (wchar_t& c : text) c = c == L'=' ? L' ' : static_cast<wchar_t>(std::towlower(c));
        std::wistringstream words(text);
        std::wstring key;
        words >> key;
        int32_t value = 0;
        if (key.empty() || key == L"list") {
            console.Show(Listing(edited));
        } else if (key == L"cancel") {
            return 0;
        } else if (key == L"accept") {
            *settings = edited;
            return 1;
        } else if ((key == L"resolution" || key == L"width" || key == L"height") &&
                   (words >> value) && value > 0) {
            (key == L"resolution" ? edited.resolution
             : key == L"width"    ? edited.width
                                  : edited.height) = value;
        } else if (key == L"window" && (words >> value) && (value == 0 || value == 1)) {
            edited.useWindow = value;
        } else {
            console.Refuse(*answer, L"not a setting of the new-image dialog");
        }
    }
}

}  // namespace zun::ui
