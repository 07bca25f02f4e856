// The host's side of the SHX font hooks. Font file names are narrow text (UTF-8); prompts are
// wide and are formatted with the names converted to wide text.
#include "rasterize/shx_host_services.h"

#include <string>

#include "platform/cad/database_resbuf.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/host_extras_shell_b.h"
#include "platform/os/text.h"
#include "rasterize/shx_font.h"
#include "shell/command_line_output.h"
#include "shell/path_utils.h"
#include "shell/prompt_table.h"

namespace {

std::string FindSupportFile(const std::string& name) {
    char path[kFindFileBuffer] = {};
    if (zun_FindFile(name.c_str(), path) != RTNORM) return {};
    return path;
}

std::string AlternateFont() {
    resbuf value{};
    if (acedGetVar(L"FONTALT", &value) != RTNORM) return {};
    if (value.restype != RTSTR || !value.resval.rstring) return {};
    const std::string name = zun::os::WideToUtf8(value.resval.rstring);
    acutDelString(value.resval.rstring);
    return name;
}

void ReportPrompt(int32_t prompt, const std::string& first, const std::string& second) {
    const std::wstring name = zun::os::Utf8ToWide(first);
    std::wstring text = second.empty() ? FormatPrompt(prompt, name)
                                       : FormatPrompt(prompt, name, zun::os::Utf8ToWide(second));
    PrintFormattedText(L"\n" + text);
}

std::string PromptText(int32_t prompt) {
    return zun::os::WideToUtf8(GetPrompt(prompt));
}

}  // namespace

void UseHostForShxFonts() {
    ShxFontHost& host = ShxHost();
    host.findFile = FindSupportFile;
    host.alternateFont = AlternateFont;
    host.report = ReportPrompt;
    host.fail = [](const std::string& text) { acdbFail(zun::os::Utf8ToWide(text).c_str()); };
    host.promptText = PromptText;
}
