// The recognition's verify dialog; see verify_dialog.h. The character is drawn by the caller's
// display function into a canvas, cut to the box around its ink and reduced (a cell is ink when
// any pixel under it is) until it fits in rows of kVerifyPictureSize / 2 characters.
#include "recognition/verify_dialog.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/console.h"

namespace zun::ui {

namespace {

constexpr int32_t kTitleKey = 3001;
constexpr int32_t kCanvasSize = 320;
constexpr int32_t kLargestRows = kVerifyPictureSize / 2;

struct Canvas {
    std::vector<uint8_t> ink = std::vector<uint8_t>(size_t(kCanvasSize) * kCanvasSize, 0);
};

// The display functions call back with runs and no context, so the canvas being drawn is here.
Canvas*& DrawingCanvas() {
    static Canvas* canvas = nullptr;
    return canvas;
}

void PaintRun(int32_t first, int32_t last, int32_t row) {
    Canvas* c = DrawingCanvas();
    if (!c || row < 0 || row >= kCanvasSize) return;
    for (int32_t x = std::max(first, 0); x <= std::min(last, kCanvasSize - 1); ++x)
        c->ink[size_t(row) * kCanvasSize + x] = 1;
}

std::vector<std::wstring> GlyphRows(VerifyDisplayFn display) {
    if (!display) return {};
    Canvas canvas;
    DrawingCanvas() = &canvas;
    display(kCanvasSize, kCanvasSize, PaintRun);
    DrawingCanvas() = nullptr;
    int32_t left = kCanvasSize, right = -1, top = kCanvasSize, bottom = -1;
    for (int32_t y = 0; y < kCanvasSize; ++y)
        for (int32_t x = 0; x < kCanvasSize; ++x)
            if (canvas.ink[size_t(y) * kCanvasSize + x]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    const int32_t extent = std::max(right - left + 1, bottom - top + 1);
    const int32_t cell = (extent + kLargestRows - 1) / kLargestRows;
    std::vector<std::wstring> rows;
    for (int32_t y = top; y <= bottom; y += cell) {
        std::wstring row;
        for (int32_t x = left; x <= right; x += cell) {
            bool ink = false;
            for (int32_t dy = 0; dy < cell && y + dy <= bottom && !ink; ++dy)
                for (int32_t dx = 0; dx < cell && x + dx <= right && !ink; ++dx)
                    ink = canvas.ink[size_t(y + dy) * kCanvasSize + x + dx] != 0;
            row += ink ? L'#' : L'.';
        }
        rows.push_back(row);
    }
    return rows;
}

std::wstring Trim(std::wstring_view text) {
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first])) ++first;
    while (last > first && std::iswspace(text[last - 1])) --last;
    return std::wstring(text.substr(first, last - first));
}

struct Question {
    int32_t mode = 0;
    int32_t kind = 0;
    std::wstring text;
    int32_t length = 0;
    double size = 0;
    double orientation = 0;
    int32_t confidence = 0;
    int32_t train = 0;
    std::vector<std::wstring> picture;
    bool MayTrain() const {
        return mode == kVerifyCharacterMayTrain || mode == kVerifyWordTraining;
    }
};

std::wstring Listing(const std::wstring& title, const Question& q) {
    std::wostringstream out;
    out << L"[" << title << L"]\n";
    const bool word = q.kind == kVerifyWord;
    out << (word ? L"  word" : L"  character") << L": \"" << q.text << L"\"  "
        << (word ? L"similarity " : L"confidence ") << q.confidence << L"\n";
    if (!word) out << L"  height = " << q.size << L"  orientation = " << q.orientation << L"\n";
    if (q.MayTrain()) out << L"  train = " << q.train << L"\n";
    for (const std::wstring& row : q.picture) out << L"  " << row << L"\n";
    out << L"label = TEXT | " << (word ? L"" : L"height = H | orientation = D | ")
        << (q.MayTrain() ? L"train = 0|1 | " : L"") << L"accept | ignore | cancel\n";
    return out.str();
}

bool ParseNumber(const std::wstring& text, double* value) {
    wchar_t* end = nullptr;
    const double v = std::wcstod(text.c_str(), &end);
    if (text.empty() || *end != 0) return false;
    *value = v;
    return true;
}

// Applies one "key = value" answer; empty on success, else why it was refused.
std::wstring Apply(Question& q, const std::wstring& key, const std::wstring& value) {
    if (key == L"label" || key == L"word") {
        if (static_cast<int32_t>(value.size()) > q.length) return L"the text is too long";
        q.text = value;
        return L"";
    }
    double v = 0;
    if (key == L"height" && q.kind != kVerifyWord) {
        if (!ParseNumber(value, &v) || v <= 0) return L"the height is a positive number";
        q.size = v;
        return L"";
    }
    if (key == L"orientation" && q.kind != kVerifyWord) {
        if (!ParseNumber(value, &v) || v < -360 || v > 360) return L"degrees, -360 to 360";
        q.orientation = v;
        return L"";
    }
    if (key == L"train" && q.MayTrain()) {
        if (value != L"0" && value != L"1") return L"train is 0 or 1";
        q.train = value == L"1";
        return L"";
    }
    return L"not a setting of this question";
}

}  // namespace

int32_t ShowRecognitionVerifyDialog(void* /*owner*/, int32_t mode, int32_t kind, wchar_t* text,
                                    int32_t length, double* size, double* orientation,
                                    int32_t confidence, int32_t, int32_t, int32_t, int32_t, int32_t,
                                    int32_t, int32_t, int32_t, int32_t, VerifyDisplayFn region,
                                    VerifyDisplayFn outline, int32_t* /*changed*/,
                                    int32_t* trainFlag, int32_t* notHandedBack,
                                    RecognitionTextFn promptText) {
    if (!text || length < 0) return kVerifyCancel;
    Question q;
    q.mode = mode;
    q.kind = kind;
    q.text = text;
    q.length = length;
    q.size = size ? *size : 0;
    q.orientation = orientation ? *orientation : 0;
    q.confidence = confidence;
    q.train = trainFlag ? *trainFlag : 0;
    q.picture = GlyphRows(outline);
    if (q.picture.empty()) q.picture = GlyphRows(region);
    const wchar_t* titleText = promptText ? promptText(kTitleKey) : nullptr;
    const std::wstring title = titleText && *titleText ? titleText : L"Verify recognition";
    DialogConsole& console = Console();
    console.Show(Listing(title, q));
    int32_t result = kVerifyCancel;
    while (auto answer = console.ReadAnswer(title)) {
        const std::wstring line = Trim(*answer);
        if (line.empty() || line == L"list") {
            console.Show(Listing(title, q));
            continue;
        }
        if (line == L"accept" || line == L"ok") {
            result = kVerifyAccept;
            break;
        }
        if (line == L"ignore") {
            result = kVerifyIgnore;
            break;
        }
        if (line == L"cancel") break;
        const size_t equals = line.find(L'=');
        const std::wstring why =
            equals == std::wstring::npos
                ? L"answer label = TEXT, accept, ignore or cancel"
                : Apply(q, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
        if (!why.empty()) console.Refuse(line, why);
    }
    if (result == kVerifyCancel) {
        if (notHandedBack) *notHandedBack = 1;
        return result;
    }
    std::wmemcpy(text, q.text.c_str(), q.text.size() + 1);
    if (size) *size = q.size;
    if (orientation) *orientation = q.orientation;
    if (trainFlag) *trainFlag = q.train;
    if (notHandedBack) *notHandedBack = 0;
    return result;
}

}  // namespace zun::ui
