// Shared pieces of the raster edit command bodies.
#include "image/image_commands_common.h"

#include <algorithm>

#include "platform/cad/editor.h"
#include "platform/os/format.h"
#include "shell/command_input.h"
#include "shell/command_line_output.h"
#include "shell/pixel_coordinates.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

void CopyPromptText(wchar_t* buffer, size_t length, const std::wstring& text) {
    if (length == 0) return;
    const size_t count = std::min(text.size(), length - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = L'\0';
}

int32_t AskKeyword(const std::vector<KeywordEntry>& table, const wchar_t* keywords,
                   const wchar_t* prompt, int32_t* code) {
    int32_t answer = *code;
    if (GetKeyword(table.data(), keywords, prompt, &answer)) {
        *code = answer;
        return 1;
    }
    return GetInputStatus() == kInputEmpty ? 1 : 0;
}

int32_t AskYesNo(const wchar_t* prompt, int32_t empty) {
    int32_t answer = empty;
    if (!AskKeyword(Keywords().YesNoKeywords, GetPrompt(prompt::kYesNoKeywordList), prompt,
                    &answer))
        return -1;
    return answer;
}

int32_t AskSwitch(const wchar_t* name, int32_t* state) {
    const std::wstring question =
        zun::os::Format(*state == 1 ? L" %s: 0,<1> : " : L" %s: <0>,1 : ", name);
    int32_t value = -1;
    if (!GetIntegerValue(kNoNegative, question.c_str(), &value) || value == -1) return 0;
    if (value != 0 && value != 1) {
        PrintFormatted(L"%s: %d", GetPrompt(prompt::kInvalidValue), value);
        acutPrintf(L"\n");
        return 0;
    }
    *state = value;
    return 1;
}

gPoint ToPixel(gPoint point) {
    UcsToPixel(&point);
    return point;
}
