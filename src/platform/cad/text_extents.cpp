// Text line advances, with one measuring font per TrueType face kept for the life of the
// process (faces are few; opening one costs a file read).
#include "platform/cad/text_extents.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/cad/database_internal.h"
#include "platform/cad/database_tables.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/shx_glyph_boxes.h"
#include "platform/cad/truetype_font.h"

namespace zun::cad {
namespace {

// The measuring size: a text height of 1000 pixels.
constexpr int32_t kMeasureCell = 1625;
constexpr int32_t kMeasureWidth = 620;
constexpr double kMeasureHeight = 1000.0;

struct MeasureFonts {
    std::mutex lock;
    std::map<std::wstring, std::unique_ptr<TrueTypeFont>> byFace;
};

MeasureFonts& Fonts() {
    static MeasureFonts fonts;
    return fonts;
}

const AcDbTextStyleTableRecord* StyleRecord(const AcDbDatabase* database,
                                            const std::wstring& styleName) {
    if (!database) return nullptr;
    const AcDbObjectId id = FindRecord(database->textStyleTableId(), styleName);
    if (id.isNull() || !id.slot() || !id.slot()->object) return nullptr;
    return AcDbTextStyleTableRecord::cast(id.slot()->object.get());
}

std::wstring FaceOfStyle(const AcDbTextStyleTableRecord* style) {
    if (!style) return {};
    ACHAR* face = nullptr;
    bool bold = false, italic = false;
    int32_t charset = 0, pitch = 0;
    if (style->font(face, bold, italic, charset, pitch) != Acad::eOk) return {};
    std::wstring out = face ? face : L"";
    acutDelString(face);
    return out;
}

// The line measured with the style's SHX font, when the host can read it.
bool MeasureWithShxFont(const AcDbTextStyleTableRecord* style, const std::wstring& text,
                        double height, double widthFactor, TextLineMetrics& line) {
    const ACHAR* big = nullptr;
    if (style && style->bigFontFileName(big) == Acad::eOk && big && *big) return false;
    const ACHAR* file = nullptr;
    if (style) style->fileName(file);
    const std::string path = FindShxFontFile(file && *file ? file : L"txt");
    ShxLineBox box;
    if (path.empty() || !MeasureShxLine(path, text, height, widthFactor, &box)) return false;
    line.advance = box.advance;
    if (box.inked) {
        line.left = box.left;
        line.right = box.right;
        line.ascent = box.top;
        line.descent = -box.bottom;
    } else {
        line.left = 0;
        line.right = box.advance;
        line.ascent = height;
        line.descent = 0;
    }
    return true;
}

}  // namespace

TextLineMetrics MeasureTextLine(const AcDbDatabase* database, const std::wstring& styleName,
                                const std::wstring& text, double height, double widthFactor) {
    const AcDbTextStyleTableRecord* style = StyleRecord(database, styleName);
    const std::wstring face = FaceOfStyle(style);
    if (!face.empty()) {
        MeasureFonts& fonts = Fonts();
        std::lock_guard<std::mutex> hold(fonts.lock);
        auto& font = fonts.byFace[face];
        if (!font) font = TrueTypeFont::Create({face, kMeasureCell, kMeasureWidth});
        if (font) {
            const double perPixel = height / kMeasureHeight;
            const double advance = font->Extent(text).cx * perPixel * widthFactor;
            return {advance, font->Ascent() * perPixel, font->Descent() * perPixel, 0, advance};
        }
    } else if (TextLineMetrics line; MeasureWithShxFont(style, text, height, widthFactor, line)) {
        return line;
    }
    const double advance =
        height * widthFactor * kEstimatedAdvancePerHeight * static_cast<double>(text.size());
    return {advance, height, height * kEstimatedDescentPerHeight, 0, advance};
}

double TextLineAdvance(const AcDbDatabase* database, const std::wstring& styleName,
                       const std::wstring& text, double height, double widthFactor) {
    return MeasureTextLine(database, styleName, text, height, widthFactor).advance;
}

}  // namespace zun::cad
