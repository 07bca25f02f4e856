// Command-line output and file lookup; see editor_output.h.
#include "platform/cad/editor_output.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cwchar>
#include <fstream>
#include <sstream>

#include "platform/cad/database_resbuf.h"
#include "platform/cad/document_manager.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_text.h"
#include "platform/cad/help_file.h"
#include "platform/os/file_replace.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace zun::cad {

namespace {

// The largest text one acutPrintf prints.
constexpr std::size_t kLargestPrint = 1 << 20;

struct OutputState {
    std::vector<std::filesystem::path> supportFolders;
    std::atomic<bool> userBreak{false};
};

OutputState& State() {
    static OutputState state;
    return state;
}

// Rewrites a format of the host's convention (%s wide) into the C library's (%ls wide), and
// makes %n harmless: it becomes a conversion that takes its pointer and prints nothing.
std::wstring TranslateFormat(std::wstring_view format) {
    std::wstring out;
    out.reserve(format.size() + 8);
    for (std::size_t i = 0; i < format.size(); ++i) {
        out += format[i];
        if (format[i] != L'%') continue;
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        // Flags, width, precision.
        std::size_t j = i + 1;
        std::wstring modifiers;
        while (j < format.size() && std::wcschr(L"-+ #0123456789.*", format[j]))
            modifiers += format[j++];
        std::wstring length;
        while (j < format.size() && std::wcschr(L"hlLqjzt", format[j])) length += format[j++];
        if (j >= format.size()) {
            out += modifiers + length;
            i = j - 1;
            continue;
        }
        const wchar_t conversion = format[j];
        if (conversion == L's' || conversion == L'c') {
            out += modifiers + (length == L"h" ? L"" : L"l") + conversion;
        } else if (conversion == L'S' || conversion == L'C') {
            out += modifiers + static_cast<wchar_t>(conversion == L'S' ? L's' : L'c');
        } else if (conversion == L'n') {
            out += L".0s";
        } else {
            out += modifiers + length + conversion;
        }
        i = j;
    }
    return out;
}

}  // namespace

std::wstring FormatWide(const ACHAR* format, va_list arguments) {
    if (!format) return {};
    const std::wstring translated = TranslateFormat(format);
    std::wstring buffer(256, L'\0');
    for (;;) {
        va_list copy;
        va_copy(copy, arguments);
        errno = 0;
        const int written = std::vswprintf(buffer.data(), buffer.size(), translated.c_str(), copy);
        va_end(copy);
        if (written >= 0) {
            buffer.resize(static_cast<std::size_t>(written));
            return buffer;
        }
        // A narrow text that is no text of the locale cannot be printed at any size.
        if (errno == EILSEQ || buffer.size() >= kLargestPrint) return L"<?>";
        buffer.resize(buffer.size() * 4);
    }
}

void SetSupportFolders(std::vector<std::filesystem::path> folders) {
    State().supportFolders = std::move(folders);
}

const std::vector<std::filesystem::path>& SupportFolders() {
    return State().supportFolders;
}

void RequestUserBreak() {
    State().userBreak = true;
}

}  // namespace zun::cad

using namespace zun::cad;

int acutPrintf(const ACHAR* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::wstring text = FormatWide(format, arguments);
    va_end(arguments);
    TheEditor().Print(std::wstring_view(text));
    return static_cast<int>(text.size());
}

int acedPrompt(const ACHAR* text) {
    if (!text) return RTERROR;
    TheEditor().Print(std::wstring_view(text));
    return RTNORM;
}

int acedFindFile(const ACHAR* name, ACHAR* result, size_t length) {
    if (!name || !*name || !result || length == 0) return RTERROR;
    std::vector<std::filesystem::path> folders;
    if (AcApDocument* document = acDocManager->curDocument()) {
        const std::filesystem::path drawing = PathFromWide(document->fileName());
        if (!drawing.empty()) folders.push_back(drawing.parent_path());
    }
    // A working folder that was deleted is no place to look, not a reason to find nothing.
    std::error_code gone;
    const std::filesystem::path working = std::filesystem::current_path(gone);
    if (!gone) folders.push_back(working);
    for (const auto& folder : SupportFolders()) folders.push_back(folder);
    const auto found = zun::os::FindSupportFile(zun::os::ForwardSlashes(name), folders);
    if (!found) return RTERROR;
    std::error_code error;
    const std::wstring path = zun::os::WidePath(std::filesystem::absolute(*found, error));
    if (path.size() >= length) return RTERROR;
    std::wmemcpy(result, path.c_str(), path.size() + 1);
    return RTNORM;
}

int acedHelp(const ACHAR* file, const ACHAR* topic, int) {
    if (!file) return RTERROR;
    ACHAR path[1024];
    if (acedFindFile(file, path, 1024) != RTNORM) return RTERROR;
    std::string contents;
    if (zun::os::ReadFileContents(PathFromWide(path), contents)) return RTERROR;
    const std::wstring text = zun::os::Utf8ToWide(contents);
    const std::vector<std::wstring> lines =
        topic && *topic ? HelpTopicLines(text, topic) : HelpContentsLines(text);
    if (lines.empty()) return RTERROR;
    Editor& editor = TheEditor();
    for (const std::wstring& line : lines) editor.PrintLine(line);
    return RTNORM;
}

int acedUsrBrk() {
    return zun::cad::State().userBreak.exchange(false) ? 1 : 0;
}
