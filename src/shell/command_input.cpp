// Single command-line questions and the input status; see command_input.h.
#include "shell/command_input.h"

#include <cwchar>

#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

// The scratch answer of WaitForEnter, in characters.
constexpr size_t kScratchLength = 133;

void ToPoint(const ads_point from, gPoint* to) {
    to->x = from[0];
    to->y = from[1];
}

// A base point for the host: x, y and z 0.
struct HostPoint {
    explicit HostPoint(const gPoint& p) : value{p.x, p.y, 0.0} {}
    ads_point value;
};

// A distance from the base point, or from a point the user gives first when there is none.
int AskDistance(const gPoint* base, const wchar_t* prompt, double* answer) {
    if (!base) return acedGetDist(nullptr, prompt, answer);
    const HostPoint from(*base);
    return acedGetDist(from.value, prompt, answer);
}

// The keyword answer of a question with a keyword table: its code, or 102 when the text cannot
// be read.
void StoreKeywordCode(const KeywordEntry* table) {
    if (!ReadKeywordText()) {
        SetInputStatus(kInputError);
        return;
    }
    SetInputStatus(LookupKeywordUpper(table, CommandInput().InputTextBuffer));
}

// What a question records when it got no value: an empty answer, a cancel, or the code of the
// keyword typed (looked up in the table). Any other result records nothing.
void RecordUnanswered(int result, const KeywordEntry* table) {
    switch (result) {
        case RTNONE:
            SetInputStatus(kInputEmpty);
            break;
        case RTCAN:
            SetInputStatus(kInputCancelled);
            break;
        case RTKWORD:
            StoreKeywordCode(table);
            break;
        default:
            break;
    }
}

}  // namespace

CommandInputState& CommandInput() {
    static CommandInputState state;
    return state;
}

void SetInputStatus(int32_t status) {
    CommandInput().InputStatus = status;
}

int32_t GetInputStatus(int32_t* status) {
    const int32_t value = CommandInput().InputStatus;
    if (status) *status = value;
    return value;
}

const wchar_t* InputText() {
    return CommandInput().InputTextBuffer;
}

void StartQuestion(int32_t flags, const wchar_t* keywords) {
    acedPrompt(L"\n");
    acedInitGet(flags, keywords);
}

bool ReadKeywordText() {
    wchar_t* text = CommandInput().InputTextBuffer;
    text[0] = L'\0';
    if (acedGetInput(text, kInputTextLength) != RTNORM) {
        text[0] = L'\0';
        return false;
    }
    return true;
}

int32_t GetPointOrKeyword(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                          gPoint* point) {
    StartQuestion(0, keywords);
    ads_point answer = {0, 0, 0};
    const int result = acedGetPoint(nullptr, prompt, answer);
    if (result != RTNORM) {
        RecordUnanswered(result, table);
        return 0;
    }
    ToPoint(answer, point);
    return 1;
}

int32_t AskPointOrKeyword(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                          gPoint* point) {
    return GetPointOrKeyword(table, keywords, prompt, point);
}

int32_t GetValueWithKeywords(int32_t flags, const wchar_t* prompt, PointQuestion question,
                             int32_t undo, int32_t* keywordHit, const gPoint& base, gPoint* point) {
    if (keywordHit) *keywordHit = 0;
    StartQuestion(flags, undo ? GetPrompt(prompt::kUndoKeyword) : nullptr);
    const HostPoint from(base);
    ads_point answer = {0, 0, 0};
    switch (question(from.value, prompt, answer)) {
        case RTNORM:
            ToPoint(answer, point);
            return 1;
        case RTNONE:
            SetInputStatus(kInputEmpty);
            return 0;
        case RTCAN:
            // A cancel here counts as an input error, as its callers expect.
            SetInputStatus(kInputError);
            return 0;
        case RTKWORD:
            if (!ReadKeywordText()) {
                SetInputStatus(kInputError);
                return 0;
            }
            if (keywordHit) *keywordHit = 1;
            return 1;
        default:
            return 0;
    }
}

int32_t GetKeyword(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                   int32_t* code) {
    StartQuestion(0, keywords);
    wchar_t* text = CommandInput().InputTextBuffer;
    text[0] = L'\0';
    const int result = acedGetKword(prompt, text, kInputTextLength);
    if (result == RTNONE || result == RTCAN) {
        RecordUnanswered(result, table);
        return 0;
    }
    const int32_t found = LookupKeywordUpper(table, text);
    if (code) *code = found;
    SetInputStatus(found);
    return 1;
}

int32_t GetRealValue(int32_t flags, const KeywordEntry* table, const wchar_t* keywords,
                     const wchar_t* prompt, double* value) {
    StartQuestion(flags, keywords);
    double answer = 0.0;
    const int result = acedGetReal(prompt, &answer);
    if (result != RTNORM) {
        RecordUnanswered(result, table);
        return 0;
    }
    *value = answer;
    return 1;
}

int32_t GetRealValueSimple(int32_t flags, const wchar_t* prompt, double* value) {
    return GetRealValue(flags, nullptr, nullptr, prompt, value);
}

int32_t GetIntegerValue(int32_t flags, const wchar_t* prompt, int32_t* value) {
    StartQuestion(flags, nullptr);
    int answer = 0;
    switch (acedGetInt(prompt, &answer)) {
        case RTNORM:
            *value = answer;
            return 1;
        case RTNONE:
            return 1;
        default:
            return 0;
    }
}

int32_t GetStringOrEnter(int32_t flags, const wchar_t* prompt, wchar_t* buffer, size_t length) {
    StartQuestion(flags, nullptr);
    std::wstring answer(length > 0 ? length : 1, L'\0');
    switch (acedGetString(0, prompt, answer.data(), answer.size())) {
        case RTNORM:
            if (length > 0) std::wcsncpy(buffer, answer.c_str(), length);
            return 1;
        case RTNONE:
            return 1;
        default:
            return 0;
    }
}

int32_t WaitForEnter(const wchar_t* prompt) {
    wchar_t scratch[kScratchLength] = {};
    const int result = acedGetString(0, prompt, scratch, kScratchLength);
    return result == RTNORM || result == RTNONE ? 1 : 0;
}

int32_t GetOptionalPoint(const wchar_t* prompt, double point[3]) {
    StartQuestion(0, nullptr);
    ads_point answer = {0, 0, 0};
    switch (acedGetPoint(nullptr, prompt, answer)) {
        case RTNORM:
            point[0] = answer[0];
            point[1] = answer[1];
            point[2] = answer[2];
            return 1;
        case RTNONE:
            return 1;
        default:
            return 0;
    }
}

int32_t GetDistanceValue(const wchar_t* prompt, const gPoint* base, double* distance) {
    StartQuestion(kNoZero | kNoNegative, nullptr);
    double answer = 0.0;
    switch (AskDistance(base, prompt, &answer)) {
        case RTNORM:
            *distance = answer;
            return 1;
        case RTNONE:
            return 1;
        default:
            return 0;
    }
}

int32_t GetDistanceWithKeywords(const wchar_t* prompt, const gPoint* base, double* distance,
                                const wchar_t* keywords) {
    constexpr double kKeywordMark = -1.0;
    StartQuestion(kNoZero | kNoNegative, keywords);
    double answer = 0.0;
    switch (AskDistance(base, prompt, &answer)) {
        case RTNORM:
            *distance = answer;
            return 1;
        case RTNONE:
            return *distance == kKeywordMark ? RTKWORD : 1;
        case RTKWORD:
            *distance = kKeywordMark;
            return RTKWORD;
        default:
            return 0;
    }
}

int32_t GetFirstPoint(gPoint* point) {
    StartQuestion(kNoEmpty, nullptr);
    ads_point answer = {0, 0, 0};
    if (acedGetPoint(nullptr, GetPrompt(prompt::kFirstPoint), answer) != RTNORM) return 0;
    acedPrompt(L"\n");
    ToPoint(answer, point);
    return 1;
}

int32_t GetSecondPoint(const gPoint& base, gPoint* point) {
    StartQuestion(0, nullptr);
    const HostPoint from(base);
    ads_point answer = {0, 0, 0};
    if (acedGetPoint(from.value, GetPrompt(prompt::kSecondPoint), answer) != RTNORM) return 0;
    ToPoint(answer, point);
    return 1;
}

int32_t GetWindowPoints(gPoint* first, gPoint* second) {
    StartQuestion(kNoEmpty, nullptr);
    ads_point a = {0, 0, 0};
    if (acedGetPoint(nullptr, GetPrompt(prompt::kFirstPoint), a) != RTNORM) return 0;
    StartQuestion(0, nullptr);
    ads_point b = {0, 0, 0};
    switch (acedGetPoint(a, GetPrompt(prompt::kSecondPoint), b)) {
        case RTNORM:
            ToPoint(a, first);
            ToPoint(b, second);
            return 1;
        case RTNONE:
            ToPoint(a, second);
            *first = {0.0, 0.0};
            return 1;
        default:
            return 0;
    }
}

namespace {

// The three forms of a point question with its default shown; `emptyResult` is what an empty
// answer returns.
int32_t AskPointWithDefault(const wchar_t* format, gPoint* point, int32_t emptyResult) {
    const wchar_t* prompt = FormatQuestion(format ? format : L"", point->x, point->y);
    StartQuestion(0, nullptr);
    ads_point answer = {0, 0, 0};
    switch (acedGetPoint(nullptr, prompt, answer)) {
        case RTNORM:
            ToPoint(answer, point);
            return 1;
        case RTNONE:
            return emptyResult;
        default:
            return 0;
    }
}

}  // namespace

int32_t GetPointWithDefault(const wchar_t* format, gPoint* point) {
    return AskPointWithDefault(format, point, 1);
}

int32_t GetPointWithDefaultOrEnter(const wchar_t* format, gPoint* point) {
    return AskPointWithDefault(format, point, RTNONE);
}

int32_t GetPointShowingDefault(const wchar_t* format, gPoint* point) {
    return AskPointWithDefault(format, point, 0);
}

int32_t GetPointAndAngle(double* angle, gPoint* point) {
    StartQuestion(kNoEmpty | kNoZero | kNoNegative, nullptr);
    ads_point base = {0, 0, 0};
    if (acedGetPoint(nullptr, GetPrompt(prompt::kRotationPoint), base) != RTNORM) return 0;
    StartQuestion(kNoNegative, nullptr);
    double answer = *angle;
    switch (acedGetAngle(base, GetPrompt(prompt::kRotationAngle), &answer)) {
        case RTNORM:
            *angle = answer;
            ToPoint(base, point);
            return 1;
        case RTNONE:
            ToPoint(base, point);
            return 1;
        default:
            return 0;
    }
}
