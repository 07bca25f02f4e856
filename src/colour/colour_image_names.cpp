// Splitting a colour image's file name; see colour_image_names.h.
#include "colour/colour_image_names.h"

void SplitActiveFileName(const std::wstring& active, ColorImageNames& names) {
    std::wstring::size_type at = active.rfind(L'\\');
    if (at == std::wstring::npos) at = active.rfind(L'/');
    if (at == std::wstring::npos) {
        names.fileName = active;
        return;
    }
    names.folder = active.substr(0, at + 1);
    names.fileName = active.substr(at + 1);
}
