// The warp command's control-point dialog, answered through the console.
#include "image/warp_dialog.h"

#include <cwchar>
#include <cwctype>
#include <sstream>
#include <string>

#include "platform/ui/console.h"

namespace zun::ui {

namespace {

// Message keys of the texts the dialog shows.
constexpr int32_t kTitleKey = 5001;
constexpr int32_t kPairsKey = 5002;

WarpTextSource& TextSource() {
    static WarpTextSource source = nullptr;
    return source;
}

std::wstring Text(int32_t key, const wchar_t* fallback) {
    if (TextSource() != nullptr) {
        const wchar_t* text = TextSource()(key);
        if (text != nullptr && *text != L'\0') return text;
    }
    return fallback;
}

std::wstring Listing(const std::vector<WarpPoint>& sources, const std::vector<WarpPoint>& targets) {
    std::wostringstream out;
    out << Text(kTitleKey, L"Warp control points") << L"\n";
    out << Text(kPairsKey, L"Pairs") << L": " << sources.size() << L"\n";
    for (size_t i = 0; i < sources.size() && i < targets.size(); ++i)
        out << L"  " << (i + 1) << L"  " << sources[i].x << L"," << sources[i].y << L" -> "
            << targets[i].x << L"," << targets[i].y << L"\n";
    out << L"add | delete N | edit N | all | grid | warp | cancel\n";
    return out.str();
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

}  // namespace

void InstallWarpTextSource(WarpTextSource source) {
    TextSource() = source;
}

int32_t RunWarpDialog(const std::vector<WarpPoint>& sources, const std::vector<WarpPoint>& targets,
                      int16_t* command, int16_t* continueFlag, int32_t* selected) {
    const std::wstring title = Text(kTitleKey, L"Warp control points");
    DialogConsole& console = Console();
    console.Show(Listing(sources, targets));
    for (;;) {
        const std::optional<std::wstring> answer = console.ReadAnswer(title);
        if (!answer) return 0;
        std::wistringstream words(Lower(*answer));
        std::wstring word;
        words >> word;
        if (word.empty() || word == L"list") {
            console.Show(Listing(sources, targets));
            continue;
        }
        if (word == L"cancel") return 0;
        if (word == L"warp") {
            *continueFlag = 0;
            return 1;
        }
        *continueFlag = 1;
        if (word == L"add") {
            *command = kWarpAddPairs;
            return 1;
        }
        if (word == L"all") {
            *command = kWarpDeleteAll;
            return 1;
        }
        if (word == L"grid") {
            *command = kWarpGrid;
            return 1;
        }
        if (word == L"delete" || word == L"edit") {
            int32_t number = 0;
            if (!(words >> number) || number < 1 || number > static_cast<int32_t>(sources.size())) {
                *selected = -1;
            } else {
                *selected = number - 1;
            }
            *command = word == L"delete" ? kWarpDeletePair : kWarpEditPair;
            return 1;
        }
        console.Refuse(*answer, L"not an answer of the warp dialog");
    }
}

}  // namespace zun::ui
