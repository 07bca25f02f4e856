// The TrueType face of a text style. A drawing names it in the style's extended data of the
// "ACAD" application: a 1000 group with the family name and a 1071 group whose low byte is the
// pitch and family, the next byte the character set, bit 24 italic and bit 25 bold. A style
// without that data but with a TrueType file (".ttf", ".ttc", ".otf") takes the file's stem as
// its family name; any other style is an SHX style and has no face.
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/cad/database_internal.h"
#include "platform/os/text.h"

namespace {

constexpr int32_t kFaceItalicBit = 1 << 24;
constexpr int32_t kFaceBoldBit = 1 << 25;
constexpr int32_t kFaceByteMask = 0xFF;
constexpr int32_t kCharsetShift = 8;

ACHAR* CopyFaceName(const std::wstring& text) {
    auto* out = static_cast<ACHAR*>(std::malloc((text.size() + 1) * sizeof(ACHAR)));
    if (out) std::wmemcpy(out, text.c_str(), text.size() + 1);
    return out;
}

bool IsTrueTypeFile(const std::wstring& name) {
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    const std::wstring extension = zun::os::ToUpper(name.substr(dot + 1));
    return extension == L"TTF" || extension == L"TTC" || extension == L"OTF";
}

std::wstring FileStem(const std::wstring& name) {
    const size_t slash = name.find_last_of(L"/\\");
    std::wstring stem = slash == std::wstring::npos ? name : name.substr(slash + 1);
    const size_t dot = stem.rfind(L'.');
    return dot == std::wstring::npos ? stem : stem.substr(0, dot);
}

}  // namespace

Acad::ErrorStatus AcDbTextStyleTableRecord::font(ACHAR*& typeface, bool& bold, bool& italic,
                                                 int32_t& charset, int32_t& pitchAndFamily) const {
    std::wstring face;
    int32_t flags = 0;
    if (faceSet_) {
        face = faceName_;
        flags = faceFlags_;
    } else {
        resbuf* data = xData(L"ACAD");
        for (const resbuf* rb = data; rb; rb = rb->rbnext) {
            if (rb->restype == 1000 && rb->resval.rstring && face.empty())
                face = rb->resval.rstring;
            else if (rb->restype == 1071)
                flags = rb->resval.rlong;
        }
        acutRelRb(data);
        if (face.empty() && IsTrueTypeFile(fileName_)) face = FileStem(fileName_);
    }
    typeface = CopyFaceName(face);
    if (!typeface) return Acad::eOutOfMemory;
    bold = (flags & kFaceBoldBit) != 0;
    italic = (flags & kFaceItalicBit) != 0;
    charset = (flags >> kCharsetShift) & kFaceByteMask;
    pitchAndFamily = flags & kFaceByteMask;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setFont(const ACHAR* typeface, bool bold, bool italic,
                                                    int32_t charset, int32_t pitchAndFamily) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    faceName_ = typeface ? typeface : L"";
    faceFlags_ = (pitchAndFamily & kFaceByteMask) | ((charset & kFaceByteMask) << kCharsetShift) |
                 (italic ? kFaceItalicBit : 0) | (bold ? kFaceBoldBit : 0);
    faceSet_ = true;
    // Stored with the drawing where the drawing knows the application (every drawing made by
    // the host does); otherwise the face holds while the drawing is open.
    resbuf* data = acutBuildList(1001, L"ACAD", 1000, faceName_.c_str(), 1071, faceFlags_, 0);
    if (data) {
        setXData(data);
        acutRelRb(data);
    }
    return Acad::eOk;
}
