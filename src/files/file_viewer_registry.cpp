// The file viewer's image list; see file_viewer_registry.h.
//
// A value is taken as text only when it is a string whose characters and terminator fit the
// value buffer: a number or a longer text is refused, not read as text.
#include "files/file_viewer_registry.h"

#include <cerrno>

#include "platform/os/system_error.h"
#include "platform/os/text.h"
#include "shell/command_line_output.h"

namespace {

bool FitsValueBuffer(const std::wstring& text) {
    return (text.size() + 1) * sizeof(char16_t) <= kFileViewerValueBytes;
}

}  // namespace

CZunRegistryFileViewer::CZunRegistryFileViewer() = default;

CZunRegistryFileViewer::CZunRegistryFileViewer(zun::os::Registry registry)
    : registry_(std::move(registry)) {}

bool CZunRegistryFileViewer::Open() {
    if (open_) return true;
    try {
        zun::os::SetLastSystemError(0);
        open_ = registry_.KeyExists(kFileViewerKey);
    } catch (...) {
        open_ = false;
    }
    // Another process held the registry past the wait: the list is left for a later load.
    if (!open_ && zun::os::LastSystemError() == ETIMEDOUT)
        PrintFormatted(
            L"\nThe registry %s is held by another process; the file viewer's images "
            L"are not attached.\n",
            zun::os::Utf8ToWide(registry_.File().string()));
    return open_;
}

bool CZunRegistryFileViewer::ReadValue(const std::wstring& name, std::wstring& text) {
    if (!Open()) return false;
    const auto value = registry_.GetValue(kFileViewerKey, name);
    if (!value) return false;
    const std::wstring* string = std::get_if<std::wstring>(&*value);
    if (!string) return false;
    if (!FitsValueBuffer(*string)) return false;
    text = *string;
    return true;
}

bool CZunRegistryFileViewer::DeleteValue(const std::wstring& name) {
    if (!Open()) return false;
    if (!registry_.GetValue(kFileViewerKey, name)) return false;
    return !registry_.DeleteValue(kFileViewerKey, name);
}

// The value is read and deleted in one locked step of the registry, so that two modules starting
// at the same time never both attach the same image.
bool CZunRegistryFileViewer::GetImage(int32_t number, std::wstring& text) {
    const std::wstring name = L"Image" + std::to_wstring(number);
    if (!Open()) return false;
    const auto value = registry_.TakeValue(kFileViewerKey, name);
    if (!value) return false;
    const std::wstring* string = std::get_if<std::wstring>(&*value);
    if (!string || !FitsValueBuffer(*string)) return false;
    text = *string;
    return true;
}
