// The array dialog answered through the console.
#include "image/array_dialog.h"

#include <cwctype>
#include <sstream>
#include <string>

#include "platform/ui/console.h"

namespace zun::ui {

namespace {

constexpr const wchar_t* kTitle = L"Array";

std::wstring Listing(const ArrayDialogRecord& r) {
    std::wostringstream out;
    out << kTitle << L"\n  type = " << (r.rectangular ? L"rectangular" : L"polar") << L"\n  rows = "
        << r.rows << L"\n  columns = " << r.columns << L"\n  rowspacing = " << r.rowSpacing
        << L"\n  columnspacing = " << r.columnSpacing << L"\n  items = " << r.items
        << L"\n  fill = " << r.fill << L"\n  rotate = " << (r.rotate ? 1 : 0)
        << L"\n  (pick | accept | cancel)\n";
    return out.str();
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    for (wchar_t& c : text)
        if (c == L'=') c = L' ';
    return text;
}

// Applies one "key = value" answer; false when it names no setting or the value does not fit.
bool Apply(ArrayDialogRecord& r, const std::wstring& key, std::wistringstream& value) {
    if (key == L"type") {
        std::wstring word;
        value >> word;
        if (word != L"rectangular" && word != L"polar") return false;
        r.rectangular = word == L"rectangular" ? 1 : 0;
        return true;
    }
    if (key == L"rows" || key == L"columns" || key == L"items") {
        int32_t n = 0;
        if (!(value >> n) || n < 1) return false;
        (key == L"rows" ? r.rows : key == L"columns" ? r.columns : r.items) = n;
        return true;
    }
    if (key == L"rowspacing" || key == L"columnspacing" || key == L"fill") {
        double d = 0.0;
        if (!(value >> d)) return false;
        (key == L"rowspacing"      ? r.rowSpacing
         : key == L"columnspacing" ? r.columnSpacing
                                   : r.fill) = d;
        return true;
    }
    if (key == L"rotate") {
        int32_t n = 0;
        if (!(value >> n) || (n != 0 && n != 1)) return false;
        r.rotate = static_cast<uint8_t>(n);
        return true;
    }
    return false;
}

}  // namespace

int32_t RunArrayDialog(ArrayDialogRecord* record) {
    ArrayDialogRecord edited = *record;
    edited.pickRequest = 0;
    edited.errorCode = 0;
    DialogConsole& console = Console();
    console.Show(Listing(edited));
    for (;;) {
        const std::optional<std::wstring> answer = console.ReadAnswer(kTitle);
        if (!answer) return 0;
        std::wistringstream words(Lower(*answer));
        std::wstring key;
        words >> key;
        if (key.empty() || key == L"list") {
            console.Show(Listing(edited));
        } else if (key == L"cancel") {
            return 0;
        } else if (key == L"accept" || key == L"pick") {
            edited.pickRequest = key == L"pick" ? 1 : 0;
            *record = edited;
            return 1;
        } else if (!Apply(edited, key, words)) {
            console.Refuse(*answer, L"not a setting of the array dialog");
        }
    }
}

}  // namespace zun::ui
