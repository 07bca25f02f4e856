// Shared pieces of the raster edit command bodies.
#include "image/image_commands_common.h"

#include <algorithm>

#include "shell/command_input.h"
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

gPoint ToPixel(gPoint point) {
    UcsToPixel(&point);
    return point;
}
