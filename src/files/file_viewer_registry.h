// The file viewer's image list: the separate viewer program leaves the paths of images in the
// values "Image1", "Image2"... of one key of the user's registry; the module reads each value,
// deletes it, and attaches the image.
#pragma once

#include <optional>
#include <string>

#include "platform/os/registry.h"

inline constexpr const wchar_t* kFileViewerKey = L"Software\\ZUN\\ZUNFileViewer\\Images";
// A value's data is read into this many bytes (390 wide characters with the terminator).
inline constexpr size_t kFileViewerValueBytes = 780;

class CZunRegistryFileViewer {
public:
    CZunRegistryFileViewer();
    // A viewer over another registry file (tests).
    explicit CZunRegistryFileViewer(zun::os::Registry registry);
    virtual ~CZunRegistryFileViewer() = default;

    bool Open();
    // Reads a value as text: false when it is missing, is not text, or does not fit the buffer.
    bool ReadValue(const std::wstring& name, std::wstring& text);
    bool DeleteValue(const std::wstring& name);
    // Reads "Image<n>" and deletes it in one step, whether or not it is text that fits.
    bool GetImage(int32_t number, std::wstring& text);

private:
    zun::os::Registry registry_;
    bool open_ = false;
};
