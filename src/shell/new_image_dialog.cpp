// The new-image dialog; see new_image_dialog.h.
#include "shell/new_image_dialog.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/ui/console.h"

namespace {

constexpr const wchar_t* kTitle = L"New Image";
constexpr double kDefaultResolution = 200;

std::wstring Trim(std::wstring_view text) {
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first])) ++first;
    while (last > first && std::iswspace(text[last - 1])) --last;
    return std::wstring(text.substr(first, last - first));
}

struct Values {
    double resolution = kDefaultResolution;
    double width = 0, height = 0;
    bool pickArea = false;
};

std::wstring Listing(const Values& v, const NewImageRequest& request) {
    std::wstring text = std::wstring(L"[") + kTitle + L"]\n";
    text += L"  resolution = " + std::to_wstring(v.resolution) + L" dpi\n";
    text += L"  width = " + std::to_wstring(static_cast<int64_t>(v.width)) + L" pixels\n";
    text += L"  height = " + std::to_wstring(static_cast<int64_t>(v.height)) + L" pixels\n";
    text += L"  area = " + std::wstring(v.pickArea ? L"pick" : L"typed") + L"\n";
    text += L"  largest side " + std::to_wstring(request.largestSide) + L", largest area " +
            (request.largestArea ? std::to_wstring(request.largestArea) : L"none") + L"\n";
    return text;
}

// Why the values cannot be accepted, or empty.
std::wstring Problem(const Values& v, const NewImageRequest& request) {
    if (v.pickArea) return v.resolution > 0 ? L"" : L"the resolution must be above 0";
    if (!(v.resolution > 0)) return L"the resolution must be above 0";
    if (v.width < 1 || v.height < 1) return L"give the width and height in pixels";
    if (request.largestSide > 0 &&
        (v.width > request.largestSide || v.height > request.largestSide))
        return L"a side is longer than the largest side";
    if (request.largestArea > 0 && v.width * v.height > request.largestArea)
        return L"the image is larger than the largest area";
    return L"";
}

bool ReadNumber(const std::wstring& text, double& value) {
    wchar_t* end = nullptr;
    const double parsed = std::wcstod(text.c_str(), &end);
    if (text.empty() || *end != 0 || !(parsed == parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace

int32_t ZunNewImageDialog(void* /*owner*/, NewImageRequest* request,
                          const PromptCallbacks* /*prompts*/) {
    if (!request) return 0;
    request->errorCode = 0;
    zun::ui::DialogConsole& console = zun::ui::Console();
    Values values;
    console.Show(Listing(values, *request));
    while (auto answer = console.ReadAnswer(kTitle)) {
        const std::wstring line = Trim(*answer);
        if (line.empty() || line == L"list") {
            console.Show(Listing(values, *request));
            continue;
        }
        if (line == L"cancel") return 0;
        if (line == L"accept" || line == L"ok") {
            const std::wstring problem = Problem(values, *request);
            if (!problem.empty()) {
                console.Refuse(line, problem);
                continue;
            }
            request->resolution = values.resolution;
            request->width = values.pickArea ? 0 : values.width;
            request->height = values.pickArea ? 0 : values.height;
            request->areaChoice = values.pickArea ? kNewImagePickArea : 0;
            return 1;
        }
        const size_t equals = line.find(L'=');
        const std::wstring key = Trim(line.substr(0, equals));
        const std::wstring value =
            equals == std::wstring::npos ? L"" : Trim(line.substr(equals + 1));
        double number = 0;
        if (key == L"area" && (value == L"pick" || value == L"typed")) {
            values.pickArea = value == L"pick";
        } else if (key == L"resolution" && ReadNumber(value, number)) {
            values.resolution = number;
        } else if (key == L"width" && ReadNumber(value, number)) {
            values.width = number;
        } else if (key == L"height" && ReadNumber(value, number)) {
            values.height = number;
        } else {
            console.Refuse(
                line, L"answer resolution, width or height = N, area = pick, accept or cancel");
            continue;
        }
        console.Show(Listing(values, *request));
    }
    return 0;
}
