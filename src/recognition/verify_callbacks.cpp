// The engine's questions about uncertain characters and words, shown in the verify dialog, and
// the strings it found, made into text entities. Labels and words are one byte a character
// (code page 1252); the dialog edits them as wide text.
//
// A character's height comes in pixels and is shown in drawing units. The way back through the
// units is not exact (at 200 dpi some heights come back a pixel off), and the engine takes any
// change of the height as the user's edit, so a height the user left alone goes back exactly as
// it came.
#include <cstring>
#include <optional>
#include <string>

#include "platform/os/text.h"
#include "recognition/recognition_frontend.h"
#include "recognition/verify_dialog.h"
#include "shell/entity_builders.h"
#include "shell/pixel_coordinates.h"
#include "shell/text_convert.h"

namespace zun::recognition::frontend {

namespace {

constexpr int32_t kCannotWiden = 27;
constexpr int32_t kWideConstant = 255;
constexpr int32_t kWordQuestionKind = zun::ui::kVerifyWord;

// The text narrowed into the buffer (at most `length` bytes, the rest zeroed); false when a
// character has no byte.
bool NarrowInto(const std::wstring& text, char* buffer, int32_t length) {
    std::string bytes;
    for (wchar_t c : text) {
        const std::optional<uint8_t> b = zun::os::WideCharToCp1252(c);
        if (!b) return false;
        bytes.push_back(static_cast<char>(*b));
    }
    const size_t n = std::min(bytes.size(), static_cast<size_t>(length));
    std::memset(buffer, 0, static_cast<size_t>(length));
    std::memcpy(buffer, bytes.data(), n);
    if (n < static_cast<size_t>(length)) buffer[n] = 0;
    return true;
}

// The wide buffer the dialog edits: the text and room for `length` characters.
std::wstring EditBuffer(const char* text, int32_t length) {
    std::wstring wide = zun::os::Cp1252ToWide(text ? text : "");
    wide.resize(std::max<size_t>(wide.size(), static_cast<size_t>(length)) + 1, L'\0');
    return wide;
}

// Hands the question to the verification dialog and returns its answer.
int32_t ShowVerifyDialog(int32_t mode, int32_t kind, std::wstring& text, int32_t length,
                         double* size, double* orientation, int32_t confidence, DisplayFn region,
                         DisplayFn outline, int32_t* trainFlag, int32_t* notHandedBack) {
    int32_t changed = 0;
    return zun::ui::ShowRecognitionVerifyDialog(nullptr, mode, kind, text.data(), length, size,
                                                orientation, confidence, kWideConstant, 0, 0, 0, 0,
                                                0, 0, kWideConstant, 0, region, outline, &changed,
                                                trainFlag, notHandedBack, RecognitionPromptText);
}

}  // namespace

void SetVerifyKind(int32_t flag) {
    Frontend().verifyKind = flag ? 1 : 0;
}

int32_t VerifyCharacterCallback(int32_t mode, char* label, int32_t labelLength, double* height,
                                double* orientation, int32_t confidence, DisplayFn region,
                                DisplayFn outline, int32_t* trainFlag) {
    if (!label || !height) return 0;
    const double pixels = *height;
    const double shown = PixelToModelDistance(pixels);
    double units = shown;
    std::wstring text = EditBuffer(label, labelLength);
    int32_t notHandedBack = 1;
    const int32_t result =
        ShowVerifyDialog(mode, Frontend().verifyKind, text, labelLength, &units, orientation,
                         confidence, region, outline, trainFlag, &notHandedBack);
    if (notHandedBack == 0 && !NarrowInto(text.c_str(), label, labelLength)) {
        ReportConversionError(text.c_str());
        return 0;
    }
    *height = units == shown ? pixels : ModelToPixelDistance(units);
    return result;
}

int32_t VerifyWordCallback(const char* /*recognised*/, const char* /*dictionary*/,
                           const char* proposed, char* answer, int32_t answerLength,
                           double* orientation, int32_t similarity, DisplayFn region,
                           DisplayFn outline, int32_t* trainFlag) {
    if (!answer || answerLength <= 0 || !trainFlag) return 0;
    const std::string word = proposed ? proposed : "";
    NarrowInto(zun::os::Cp1252ToWide(word), answer, answerLength);
    double length = static_cast<double>(std::min<size_t>(word.size(), size_t(answerLength)));
    const int32_t mode =
        *trainFlag == 0 ? zun::ui::kVerifyWordReview : zun::ui::kVerifyWordTraining;
    *trainFlag = 0;
    std::wstring text = EditBuffer(answer, answerLength);
    int32_t unused = 0;
    int32_t result = ShowVerifyDialog(mode, kWordQuestionKind, text, answerLength, &length,
                                      orientation, similarity, region, outline, trainFlag, &unused);
    if (result < 0) {
        NarrowInto(zun::os::Cp1252ToWide(word), answer, answerLength);
        *trainFlag = 0;
    } else if (!NarrowInto(text.c_str(), answer, answerLength)) {
        ReportConversionErrorIn(L"TextWord");
        result = 0;
    }
    return result;
}

int32_t callbackTextString(int32_t count, char** strings, double* heights, gPoint* positions,
                           int32_t orientation, int32_t /*firstCall*/) {
    RunHostCommand();
    for (int32_t i = 0; i < count; ++i) {
        if (!strings || !strings[i] || *strings[i] == 0) continue;
        heights[i] = PixelToModelDistance(heights[i]);
        PixelToUcs(&positions[i]);
        const std::wstring text = zun::os::Cp1252ToWide(strings[i]);
        MakeTextEntity(heights[i], positions[i], static_cast<int16_t>(orientation & 0xFFFF),
                       text.c_str(), -1, nullptr);
    }
    return 1;
}

}  // namespace zun::recognition::frontend
