// Narrow and wide text conversions. The program's code page is the system's active one, fixed at
// the first conversion; narrow text is UTF-8 on this system, so an invalid sequence fails the
// conversion rather than being replaced.
#include "shell/text_convert.h"

#include <cstring>
#include <cwchar>

#include "platform/cad/editor.h"
#include "platform/os/system_error.h"
#include "platform/os/text.h"
#include "shell/error_report.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

constexpr uint32_t kInvalidData = 84;  // EILSEQ: an invalid multibyte sequence
constexpr uint32_t kNoRoom = 34;       // ERANGE: the buffer is too small

}  // namespace

wchar_t* NarrowToWideBuffer(const char* text, wchar_t* buffer, std::size_t capacity) {
    if (!text || !buffer || capacity == 0) return nullptr;
    const auto wide = zun::os::Utf8ToWideStrict(text);
    if (!wide) {
        zun::os::SetLastSystemError(kInvalidData);
        return nullptr;
    }
    if (wide->size() + 1 > capacity) {
        zun::os::SetLastSystemError(kNoRoom);
        return nullptr;
    }
    std::wmemcpy(buffer, wide->c_str(), wide->size() + 1);
    return buffer;
}

std::optional<std::wstring> NarrowToWide(const char* text) {
    if (!text) return std::nullopt;
    auto wide = zun::os::Utf8ToWideStrict(text);
    if (!wide) zun::os::SetLastSystemError(kInvalidData);
    return wide;
}

char* WideToNarrow(const wchar_t* text, char* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return nullptr;
    buffer[0] = '\0';
    if (!text) return nullptr;
    const auto narrow = zun::os::WideToUtf8Strict(text);
    if (!narrow) {
        zun::os::SetLastSystemError(kInvalidData);
        return nullptr;
    }
    if (narrow->size() + 1 > capacity) {
        zun::os::SetLastSystemError(kNoRoom);
        return nullptr;
    }
    std::memcpy(buffer, narrow->c_str(), narrow->size() + 1);
    return buffer;
}

std::optional<std::string> WideToNarrowAlloc(const wchar_t* text) {
    if (!text) return std::nullopt;
    auto narrow = zun::os::WideToUtf8Strict(text);
    if (!narrow) zun::os::SetLastSystemError(kInvalidData);
    return narrow;
}

void ReportConversionError(const wchar_t* text) {
    acedPrompt(FormatPrompt(prompt::kTextNotConverted, text ? text : L"").c_str());
    ReportLastSystemError();
}

void ReportConversionErrorIn(const wchar_t* name) {
    acedPrompt(FormatPrompt(prompt::kTextNotConvertedIn, name ? name : L"").c_str());
    ReportLastSystemError();
}
