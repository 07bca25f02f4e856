// The error reports of the raster commands; see error_report.h.
//
// The last system error is a number the platform keeps per thread for its own failed calls (not
// errno, which any library call may leave behind), so what follows a report is the error of the
// step that failed. It is read before anything else, because reporting may itself set it.
#include "shell/error_report.h"

#include <string>

#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/os/system_error.h"
#include "shell/command_line_output.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"

namespace {

// The longest system text shown, in characters.
constexpr size_t kSystemMessageLimit = 1023;

}  // namespace

void ReportError(int32_t n) {
    const uint32_t systemError = zun::os::LastSystemError();
    ShowMessage(GetPrompt(n));
    // The message ends its line, so what follows (the system text, the next prompt) starts anew.
    acutPrintf(L"\n");
    if (n == kErrorAllocation || n == kErrorImageLost) CurrentSettings().broken = 1;
    if (systemError != 0) ReportSystemError(static_cast<int32_t>(systemError));
    // Memory that ran out leaves the command's work undone or half done: the command fails, so
    // that a script stops before anything writes its incomplete result.
    if (n == kErrorAllocation || n == kErrorImageLost || n == kErrorOutOfMemory)
        zun::cad::TheEditor().FailActiveCommand("out of memory");
}

void ReportSystemError(int32_t code) {
    if (code == 0) return;
    std::wstring text = zun::os::SystemErrorText(static_cast<uint32_t>(code));
    if (text.size() > kSystemMessageLimit) text.resize(kSystemMessageLimit);
    acutPrintf(L"%s\n", text.c_str());
}

void ReportLastSystemError() {
    ReportSystemError(static_cast<int32_t>(zun::os::LastSystemError()));
}
