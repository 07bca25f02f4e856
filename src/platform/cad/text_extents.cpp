// Text line advances, with one measuring font per TrueType face kept for the life of the
// process (faces are few; opening one costs a file read).
#include "platform/cad/text_extents.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/cad/database_internal.h"
#include "platform/cad/database_tables.h"
#include "platform/cad/editor_sysvars.h"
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

std::wstring FaceOfStyle(const AcDbDatabase* database, const std::wstring& styleName) {
    if (!database) return {};
    const AcDbObjectId id = FindRecord(database->textStyleTableId(), styleName);
    if (id.isNull() || !id.slot() || !id.slot()->object) return {};
    const auto* style = AcDbTextStyleTableRecord::cast(id.slot()->object.get());
    if (!style) return {};
    ACHAR* face = nullptr;
    bool bold = false, italic = false;
    int32_t charset = 0, pitch = 0;
    if (style->font(face, bold, italic, charset, pitch) != Acad::eOk) return {};
    std::wstring out = face ? face : L"";
    acutDelString(face);
    return out;
}

}  // namespace

TextLineMetrics MeasureTextLine(const AcDbDatabase* database, const std::wstring& styleName,
                                const std::wstring& text, double height, double widthFactor) {
    const std::wstring face = FaceOfStyle(database, styleName);
    if (!face.empty()) {
        MeasureFonts& fonts = Fonts();
        std::lock_guard<std::mutex> hold(fonts.lock);
        auto& font = fonts.byFace[face];
        if (!font) font = TrueTypeFont::Create({face, kMeasureCell, kMeasureWidth});
        if (font) {
            const double perPixel = height / kMeasureHeight;
            return {font->Extent(text).cx * perPixel * widthFactor, font->Ascent() * perPixel,
                    font->Descent() * perPixel};
        }
    }
    return {height * widthFactor * kEstimatedAdvancePerHeight * static_cast<double>(text.size()),
            height, height * kEstimatedDescentPerHeight};
}

double TextLineAdvance(const AcDbDatabase* database, const std::wstring& styleName,
                       const std::wstring& text, double height, double widthFactor) {
    return MeasureTextLine(database, styleName, text, height, widthFactor).advance;
}

}  // namespace zun::cad
