// The image-list dialog; see image_list_dialog.h.
#include "image/image_list_dialog.h"

#include <cwctype>

#include "platform/ui/console.h"

namespace zun::ui {

namespace {

std::wstring Trim(std::wstring_view text) {
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first])) ++first;
    while (last > first && std::iswspace(text[last - 1])) --last;
    return std::wstring(text.substr(first, last - first));
}

std::wstring Listing(const std::wstring& title, const std::vector<ImageListRow>& rows,
                     int32_t selected) {
    std::wstring text = L"[" + title + L"]\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        text += (static_cast<int32_t>(i) == selected ? L" * " : L"   ") + std::to_wstring(i) + L":";
        for (const std::wstring& column : rows[i].columns) text += L"  " + column;
        text += L"\n";
    }
    return text;
}

}  // namespace

std::optional<ImageListChoice> RunImageListDialog(const std::wstring& title,
                                                  const std::vector<ImageListRow>& rows) {
    DialogConsole& console = Console();
    int32_t selected = -1;
    console.Show(Listing(title, rows, selected));
    while (auto answer = console.ReadAnswer(title)) {
        const std::wstring line = Trim(*answer);
        if (line.empty() || line == L"list") {
            console.Show(Listing(title, rows, selected));
        } else if (line == L"accept" || line == L"ok") {
            ImageListChoice choice;
            if (selected >= 0) {
                choice.chosen = true;
                choice.itemData = rows[static_cast<size_t>(selected)].itemData;
            }
            return choice;
        } else if (line == L"cancel") {
            return std::nullopt;
        } else if (line.rfind(L"image", 0) == 0 && line.find(L'=') != std::wstring::npos) {
            const std::wstring value = Trim(line.substr(line.find(L'=') + 1));
            wchar_t* end = nullptr;
            const int64_t index = std::wcstoll(value.c_str(), &end, 10);
            if (value.empty() || *end != 0 || index < 0 ||
                index >= static_cast<int64_t>(rows.size())) {
                console.Refuse(line, L"no such image row");
                continue;
            }
            selected = static_cast<int32_t>(index);
            console.Show(Listing(title, rows, selected));
        } else {
            console.Refuse(line, L"answer image = N, accept or cancel");
        }
    }
    return std::nullopt;
}

}  // namespace zun::ui
