// A font through the SHX reader: its first shapes drawn by number, and a text line drawn with it
// as the main font and again as the bigfont of a line. The font layer finds fonts only in the
// folder of the input file and reports nothing.
#include <string>

#include "fuzz_entries.h"
#include "fuzz_input.h"
#include "rasterize/shx_font.h"
#include "rasterize/shx_shape.h"
#include "rasterize/shx_text.h"

namespace zun::fuzz {
namespace {

// Shapes drawn by number, from 0 up.
constexpr int32_t kShapesDrawn = 8;
constexpr const char* kTextLine = "Ab1%%d%%p%%c%%u\\U+4E2D%%o\x81\x40 z";

// Throws every stroke away; the interpreter's work is what is being tried.
class NullSink : public ShxStrokeSink {
public:
    int32_t Line(const gPoint&, const gPoint&) override { return kShxShapeDone; }
    int32_t Arc(const RasterArc&, bool) override { return kShxShapeDone; }
};

// Installs hooks that find only the one file, and empties the cache before and after.
class FontScope {
public:
    explicit FontScope(const InputFile& file) {
        ShxResetFontCache();
        ShxHost() = {};
        const std::string name = file.Path().filename().string();
        const std::string path = file.Narrow();
        ShxHost().findFile = [name, path](const std::string& wanted) {
            return wanted == name ? path : std::string();
        };
    }
    ~FontScope() {
        ShxResetFontCache();
        ShxHost() = {};
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;
};

}  // namespace

bool ReadFont(Input input) {
    InputFile file(input, L".shx");
    if (!file.ok()) return false;
    FontScope scope(file);
    ShxFont* font = ShxReadFont(kShxReadMetrics, file.Narrow());
    if (font == nullptr) return false;
    NullSink sink;
    TextPlacement placement;
    placement.height = 2.5;
    const GlyphMatrix matrix = BuildGlyphMatrix(placement);
    for (int32_t number = 0; number < kShapesDrawn; ++number) {
        const ShxShapeBytes bytes = ShxFindShape(font, number, {});
        if (!bytes) continue;
        ShapePen pen;
        double scale = 0.1;
        ShxDrawShape(font, bytes, gPoint{}, matrix, pen, scale, 0.0, 0, sink);
        ShxReleaseShapeBuffer(font);
    }
    ShxFreeFont(font);
    const std::string name = file.Path().filename().string();
    DrawShxTextLine(kTextLine, {}, name, placement, 0, sink);
    DrawShxTextLine(kTextLine, name, name, placement, 1, sink);
    return true;
}

}  // namespace zun::fuzz
