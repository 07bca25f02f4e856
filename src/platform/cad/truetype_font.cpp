// TrueType faces through fontconfig and FreeType.
//
// Sizes follow the convention of the platform the plug-in was written for: the cell height is
// the face's Windows ascent plus descent (its OS/2 table; the hhea values when it has none), so
// the pixel scale in y is cellHeight / (winAscent + winDescent) per font unit, and the average
// width scales the face's average character width to that many pixels. That average is the one
// the OS/2 table held before its version 3: the advances of the small letters and the space,
// weighted by how often they occur in English text. It is worked out from the face's own
// advances, for a version-3 face's xAvgCharWidth averages every glyph, capitals and signs
// included, and would make the text a quarter narrower; a face without all 27 characters takes
// its xAvgCharWidth as it stands. FreeType is asked for those two scales in pixels per em.
// Glyphs are rendered one-bit (mono) with the escapement as FreeType's transform; the pen moves
// by the transformed advances in 1/64 pixel, so a turned text keeps its spacing. A face without
// an italic is slanted by a shear before the turn; a face without a bold is emboldened by a
// small fraction of the em.
//
// The two libraries are loaded by the first face asked for, not with the program: most jobs draw
// no TrueType text, and the libraries and theirs are a good part of what a start loads.
#include "platform/cad/truetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <mutex>
#include <numbers>

#include "platform/os/library_functions.h"
#include "platform/os/text.h"

namespace zun::cad {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kItalicShear = 0.2;   // x += 0.2 y for a synthetic italic
constexpr int32_t kBoldStrength = 24;  // em / 24 widening of strokes for a synthetic bold
constexpr double kFixedOne = 65536.0;  // 16.16 fixed point
constexpr double kSubpixel = 64.0;     // 26.6 fixed point

// How often in a thousand characters of English text each small letter, then the space, occurs:
// the weights of the average character width.
constexpr int32_t kLetterWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6, 35, 20,
                                        56, 56, 17, 4,  49,  56, 71, 31, 10, 18, 3, 18, 2};
constexpr int32_t kSpaceWeight = 166;
constexpr double kWeightTotal = 1000.0;

// The functions taken from the two libraries, by their own names.
// clang-format off
#define ZUN_FONTCONFIG_FUNCTIONS(X)                                                           \
    X(FcInit) X(FcFini) X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternAddString)          \
    X(FcPatternAddInteger) X(FcPatternAddBool) X(FcConfigSubstitute) X(FcDefaultSubstitute) \
    X(FcFontMatch) X(FcPatternGetString) X(FcPatternGetInteger)
#define ZUN_FREETYPE_FUNCTIONS(X)                                                              \
    X(FT_Init_FreeType) X(FT_New_Face) X(FT_Done_Face) X(FT_Get_Sfnt_Table) X(FT_Set_Char_Size) \
    X(FT_Set_Transform) X(FT_Load_Char) X(FT_Outline_Embolden) X(FT_Render_Glyph)              \
    X(FT_Get_Char_Index)
// clang-format on

constexpr const char* kFontconfigLibrary = "libfontconfig.so.1";
constexpr const char* kFreeTypeLibrary = "libfreetype.so.6";

struct FontFunctions {
    ZUN_FONTCONFIG_FUNCTIONS(ZUN_LIBRARY_FUNCTION_FIELD)
    ZUN_FREETYPE_FUNCTIONS(ZUN_LIBRARY_FUNCTION_FIELD)
};

struct EngineState {
    std::once_flag started;
    FontFunctions api;
    FT_Library library = nullptr;  // kept to the end: faces cached elsewhere may outlive this
    bool fontconfig = false;
    // The font configuration goes at the end of the process; no pattern outlives a match.
    ~EngineState() {
        if (fontconfig) api.FcFini();
    }
};

EngineState& Engine() {
    static EngineState state;
    std::call_once(state.started, [] {
        FontFunctions& taken = state.api;
        bool freetype = false, fontconfig = false;
        {
            zun::os::LibraryFunctions from(kFreeTypeLibrary);
            ZUN_FREETYPE_FUNCTIONS(ZUN_TAKE_LIBRARY_FUNCTION)
            freetype = from.failure().empty();
        }
        {
            zun::os::LibraryFunctions from(kFontconfigLibrary);
            ZUN_FONTCONFIG_FUNCTIONS(ZUN_TAKE_LIBRARY_FUNCTION)
            fontconfig = from.failure().empty();
        }
        if (!freetype || taken.FT_Init_FreeType(&state.library) != 0) state.library = nullptr;
        state.fontconfig = fontconfig && taken.FcInit() == FcTrue;
    });
    return state;
}

// The libraries' functions, once the engine is started.
const FontFunctions& Api() {
    return Engine().api;
}

struct MatchedFile {
    std::string path;
    int32_t index = 0;
    bool bold = false;
    bool italic = false;
};

// The installed face nearest to the request.
bool MatchFace(const FontRequest& request, MatchedFile& out) {
    if (!Engine().fontconfig) return false;
    FcPattern* pattern = Api().FcPatternCreate();
    if (!pattern) return false;
    const std::string family = zun::os::WideToUtf8(request.face);
    if (!family.empty())
        Api().FcPatternAddString(pattern, FC_FAMILY,
                                 reinterpret_cast<const FcChar8*>(family.c_str()));
    Api().FcPatternAddInteger(pattern, FC_WEIGHT,
                              request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    Api().FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    Api().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    Api().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    Api().FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = Api().FcFontMatch(nullptr, pattern, &result);
    Api().FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    const bool found = Api().FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (found) out.path = reinterpret_cast<const char*>(file);
    if (Api().FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
    Api().FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    Api().FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    out.bold = weight >= FC_WEIGHT_BOLD;
    out.italic = slant != FC_SLANT_ROMAN;
    Api().FcPatternDestroy(match);
    return found;
}

// The weighted average advance of the small letters and the space, font units; 0 when the face
// lacks one of them.
double WeightedAverageAdvance(FT_Face f) {
    double sum = 0;
    for (int32_t k = 0; k <= 26; ++k) {
        const FT_ULong c = k < 26 ? static_cast<FT_ULong>('a' + k) : FT_ULong{' '};
        if (Api().FT_Get_Char_Index(f, c) == 0 || Api().FT_Load_Char(f, c, FT_LOAD_NO_SCALE) != 0)
            return 0;
        sum += static_cast<double>(f->glyph->metrics.horiAdvance) *
               (k < 26 ? kLetterWeights[k] : kSpaceWeight);
    }
    return sum / kWeightTotal;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

MonoBitmap::MonoBitmap(int32_t width, int32_t height) : width_(0), height_(0) {
    if (width <= 0 || height <= 0) return;
    const int64_t pixels = int64_t{width} * int64_t{height};
    if (pixels > kMaxPixels) return;
    width_ = width;
    height_ = height;
    bits_.assign(static_cast<size_t>((pixels + 63) / 64), 0);
}

bool MonoBitmap::IsBlack(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const size_t i = BitIndex(x, y);
    return (bits_[i / 64] >> (i % 64)) & 1;
}

void MonoBitmap::SetBlack(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const size_t i = BitIndex(x, y);
    bits_[i / 64] |= uint64_t{1} << (i % 64);
}

void MonoBitmap::FillWhite(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t y = std::max(0, top); y < std::min(bottom, height_); ++y)
        for (int32_t x = std::max(0, left); x < std::min(right, width_); ++x) {
            const size_t i = BitIndex(x, y);
            bits_[i / 64] &= ~(uint64_t{1} << (i % 64));
        }
}

// ---------------------------------------------------------------------------------------------

struct TrueTypeFont::Face {
    FT_Face face = nullptr;
    bool slant = false;             // synthetic italic
    bool embolden = false;          // synthetic bold
    double underlinePosition = 0;   // pixels below the baseline to the line's centre
    double underlineThickness = 1;  // pixels
    ~Face() {
        if (face) Api().FT_Done_Face(face);
    }
};

TrueTypeFont::TrueTypeFont(std::unique_ptr<Face> face) : face_(std::move(face)) {}
TrueTypeFont::~TrueTypeFont() = default;

std::unique_ptr<TrueTypeFont> TrueTypeFont::Create(const FontRequest& request) {
    if (request.cellHeight <= 0 || request.averageWidth < 0) return nullptr;
    FT_Library library = Engine().library;
    MatchedFile file;
    if (!library || !MatchFace(request, file)) return nullptr;
    auto face = std::make_unique<Face>();
    if (Api().FT_New_Face(library, file.path.c_str(), file.index, &face->face) != 0) return nullptr;
    FT_Face f = face->face;
    if (!FT_IS_SCALABLE(f)) return nullptr;
    const auto* os2 = static_cast<const TT_OS2*>(Api().FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    double ascentUnits = f->ascender, descentUnits = -f->descender;
    double averageUnits = f->units_per_EM / 2.0;
    if (os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascentUnits = os2->usWinAscent;
            descentUnits = os2->usWinDescent;
        }
        if (os2->xAvgCharWidth > 0) averageUnits = os2->xAvgCharWidth;
    }
    if (const double weighted = WeightedAverageAdvance(f); weighted > 0) averageUnits = weighted;
    if (ascentUnits + descentUnits <= 0) return nullptr;
    const double scaleY = request.cellHeight / (ascentUnits + descentUnits);
    const double scaleX = request.averageWidth > 0 ? request.averageWidth / averageUnits : scaleY;
    const auto ppem = [&](double scale) {
        return static_cast<FT_F26Dot6>(std::lround(scale * f->units_per_EM * kSubpixel));
    };
    if (Api().FT_Set_Char_Size(f, std::max<FT_F26Dot6>(1, ppem(scaleX)),
                               std::max<FT_F26Dot6>(1, ppem(scaleY)), 72, 72) != 0)
        return nullptr;
    face->slant = request.italic && !file.italic && !(f->style_flags & FT_STYLE_FLAG_ITALIC);
    face->embolden = request.bold && !file.bold && !(f->style_flags & FT_STYLE_FLAG_BOLD);
    face->underlinePosition = -f->underline_position * scaleY;
    face->underlineThickness = std::max(1.0, f->underline_thickness * scaleY);
    std::unique_ptr<TrueTypeFont> font(new TrueTypeFont(std::move(face)));
    font->request_ = request;
    font->ascent_ = static_cast<int32_t>(std::lround(ascentUnits * scaleY));
    font->descent_ = request.cellHeight - font->ascent_;
    font->path_ = file.path;
    return font;
}

TextExtent TrueTypeFont::Extent(const std::wstring& text) const {
    FT_Face f = face_->face;
    Api().FT_Set_Transform(f, nullptr, nullptr);
    FT_Pos advance = 0;
    for (const wchar_t c : text) {
        if (Api().FT_Load_Char(f, static_cast<FT_ULong>(c), FT_LOAD_TARGET_MONO) != 0) continue;
        advance += f->glyph->advance.x;
    }
    return {static_cast<int32_t>((advance + 32) / 64), ascent_ + descent_};
}

bool TrueTypeFont::Draw(MonoBitmap& bitmap, int32_t x, int32_t y, const std::wstring& text) const {
    FT_Face f = face_->face;
    const double theta = request_.escapement / 10.0 * kPi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    // Turn (y up) after the optional slant.
    const double shear = face_->slant ? kItalicShear : 0.0;
    FT_Matrix matrix;
    matrix.xx = static_cast<FT_Fixed>(std::lround(c * kFixedOne));
    matrix.xy = static_cast<FT_Fixed>(std::lround((c * shear - s) * kFixedOne));
    matrix.yx = static_cast<FT_Fixed>(std::lround(s * kFixedOne));
    matrix.yy = static_cast<FT_Fixed>(std::lround((s * shear + c) * kFixedOne));
    // The baseline's origin: the ascent below the cell's corner, turned with the text.
    const double originX = x + ascent_ * s, originY = y + ascent_ * c;
    double penX = originX, penY = originY;
    for (const wchar_t ch : text) {
        const double floorX = std::floor(penX), floorY = std::floor(penY);
        FT_Vector delta;
        delta.x = static_cast<FT_Pos>(std::lround((penX - floorX) * kSubpixel));
        delta.y = static_cast<FT_Pos>(std::lround(-(penY - floorY) * kSubpixel));
        Api().FT_Set_Transform(f, &matrix, &delta);
        if (Api().FT_Load_Char(f, static_cast<FT_ULong>(ch),
                               FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0)
            return false;
        FT_GlyphSlot slot = f->glyph;
        if (face_->embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            Api().FT_Outline_Embolden(&slot->outline, f->size->metrics.y_ppem * 64 / kBoldStrength);
        if (Api().FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
        const FT_Bitmap& glyph = slot->bitmap;
        const int32_t left = static_cast<int32_t>(floorX) + slot->bitmap_left;
        const int32_t top = static_cast<int32_t>(floorY) - slot->bitmap_top;
        for (uint32_t row = 0; row < glyph.rows; ++row) {
            const unsigned char* bits = glyph.buffer + static_cast<ptrdiff_t>(row) * glyph.pitch;
            for (uint32_t col = 0; col < glyph.width; ++col) {
                if (bits[col >> 3] & (0x80 >> (col & 7)))
                    bitmap.SetBlack(left + static_cast<int32_t>(col),
                                    top + static_cast<int32_t>(row));
            }
        }
        penX += slot->advance.x / kSubpixel;
        penY -= slot->advance.y / kSubpixel;
    }
    Api().FT_Set_Transform(f, nullptr, nullptr);
    if (request_.underline) {
        // A band below the baseline along the whole advance, turned with the text.
        const double length = std::hypot(penX - originX, penY - originY);
        const double first = face_->underlinePosition - face_->underlineThickness / 2;
        for (double along = 0; along < length; along += 0.5) {
            for (double down = first; down < first + face_->underlineThickness; down += 0.5) {
                const double px = originX + along * c + down * s;
                const double py = originY - along * s + down * c;
                bitmap.SetBlack(static_cast<int32_t>(std::floor(px)),
                                static_cast<int32_t>(std::floor(py)));
            }
        }
    }
    return true;
}

}  // namespace zun::cad
