// System variables named by main prompts, and the body of TESTPLOT; see sysvar_helpers.h.
#include "shell/sysvar_helpers.h"

#include <cwchar>

#include "platform/cad/editor.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

int32_t SwapNamedShort(const wchar_t* name, int32_t value) {
    resbuf current{};
    if (acedGetVar(name, &current) != RTNORM) return 0;
    if (current.restype != RTSHORT) {
        if (current.restype == RTSTR) acutDelString(current.resval.rstring);
        return 0;
    }
    const int32_t previous = current.resval.rint;
    current.resval.rint = static_cast<int16_t>(value & 0xFFFF);
    acedSetVar(name, &current);
    return previous;
}

}  // namespace

int32_t SwapSysvarInt(int32_t value) {
    return SwapNamedShort(GetPrompt(prompt::kCommandEchoVariable), value);
}

int32_t SwapRasterizeSysvarInt(int32_t value) {
    return SwapNamedShort(GetPrompt(prompt::kRasterizeVariable), value);
}

int32_t SwapAuxSysvarInt(int32_t value) {
    return SwapNamedShort(GetPrompt(prompt::kAuxiliaryVariable), value);
}

int32_t GetSysvarShort() {
    int32_t value = 0;
    if (ReadSysvarShort(0, GetPrompt(prompt::kObjectSnapVariable), &value) != RTNORM) return 0;
    return value;
}

int32_t ReadSysvarShort(int32_t /*ignored*/, const wchar_t* name, int32_t* value) {
    resbuf result{};
    const int status = acedGetVar(name, &result);
    if (status != RTNORM) return status;
    if (result.restype == RTSHORT)
        *value = result.resval.rint;
    else if (result.restype == RTSTR)
        acutDelString(result.resval.rstring);
    return status;
}

int32_t ReadSysvarReal(int32_t /*ignored*/, const wchar_t* name, double* value) {
    resbuf result{};
    const int status = acedGetVar(name, &result);
    if (status != RTNORM) return status;
    if (result.restype == RTREAL || result.restype == RTANG || result.restype == RTORINT)
        *value = result.resval.rreal;
    else if (result.restype == RTSHORT)
        *value = result.resval.rint;
    else if (result.restype == RTSTR)
        acutDelString(result.resval.rstring);
    return status;
}

wchar_t* ReadSysvarString(int32_t /*ignored*/, const wchar_t* name, wchar_t* buffer,
                          int32_t length) {
    resbuf result{};
    if (acedGetVar(name, &result) != RTNORM || result.restype != RTSTR) return nullptr;
    wchar_t* text = result.resval.rstring;
    if (!text || !*text) {
        if (text) acutDelString(text);
        return nullptr;
    }
    if (!buffer || length <= 0) return text;
    std::wcsncpy(buffer, text, static_cast<size_t>(length - 1));
    buffer[length - 1] = L'\0';
    acutDelString(text);
    return buffer;
}

int32_t IsDrawingWritable() {
    int32_t value = 0;
    return ReadSysvarShort(0, L"WRITESTAT", &value) == RTNORM && value != 0 ? 1 : 0;
}

bool IsPaperSpaceActive() {
    int32_t tilemode = 1, viewport = 0;
    if (ReadSysvarShort(0, L"tilemode", &tilemode) != RTNORM) return false;
    if (ReadSysvarShort(0, L"cvport", &viewport) != RTNORM) return false;
    return tilemode == 0 && viewport == 1;
}

int32_t CmdTestPlot() {
    acutPrintf(L"%s", GetPrompt(prompt::kTestPlotText));
    return 1;
}
