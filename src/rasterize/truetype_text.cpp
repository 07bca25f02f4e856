// TrueType text into the raster.
//
// Sizes: a text of height h drawing units, with S drawing units per image inch and R dots per
// inch, is a face of cell height R h 1.625 / S pixels and average width R h w 0.62 / S pixels
// (w the style's width factor). Placement: the bitmap holds the text with its cell's top left at
// the start point; unturned, the start point is the bitmap's corner, so the baseline is bitmap
// row `ascent`, and the bitmap is pasted with that row on the reference row and its left edge
// one column right of the reference column. A turned text (escapement) starts at the centre of
// a square bitmap of side twice the larger of its extents, turns about that centre, and the
// paste offsets carry the turned baseline origin onto the reference point. Pixels of the bitmap
// that fall outside the image are cut off, never shifted in.
#include "rasterize/truetype_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "image/image_geometry.h"
#include "image/toolkit_wrappers.h"
#include "platform/cad/truetype_font.h"
#include "shell/pixel_coordinates.h"
#include "shell/settings.h"
#include "toolkit/kestrix/edit/raster_edit.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = std::numbers::pi;
constexpr int32_t kTenthsPerDegree = 10;
constexpr wchar_t kDiameterSign = 0x00D8;
constexpr wchar_t kDegreeSign = 0x00B0;
constexpr wchar_t kPlusMinusSign = 0x00B1;

// Drawing units per image inch.
double DrawingUnitsPerInch() {
    const RastSettings& settings = CurrentSettings();
    if (settings.cfg54 != 0) return settings.unitsPerInchX;
    return settings.unitsPerInchY * GetPixelSize();
}

// The reference point of the text in drawing coordinates: its left baseline point, which the
// host keeps as `position` whatever the justification.
gPoint ReferencePoint(const AcDbText& text) {
    const AcGePoint3d p = text.position();
    return {p.x, p.y};
}

struct PastePlacement {
    int32_t firstColumn = 0;
    int32_t topRow = 0;
};

// Where the bitmap's corner goes so that the text's baseline origin lands on the reference.
PastePlacement PlaceBitmap(int32_t column, int32_t row, int32_t escapement, int32_t startX,
                           int32_t startY, int32_t turnHeight, int32_t descent,
                           int32_t cellHeight) {
    const double theta = escapement / static_cast<double>(kTenthsPerDegree) * kPi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    const double a = turnHeight * c;
    const double b = descent * c;
    double d = (turnHeight - descent) * s;
    d += c < 0 ? 1 : -1;
    const int32_t top = row + startY - static_cast<int32_t>(a);
    return {column - startX - static_cast<int32_t>(d), top - cellHeight + static_cast<int32_t>(b)};
}

}  // namespace

void ApplyTextControlCodes(std::wstring& text, int32_t* underline, int32_t* overline) {
    size_t scan = 0;
    while (true) {
        const size_t at = text.find(L"%%", scan);
        if (at == std::wstring::npos) return;
        const wchar_t code = at + 2 < text.size() ? text[at + 2] : L'\0';
        switch (code) {
            case L'%':
                text.replace(at, 3, L"%");
                scan = at + 1;
                break;
            case L'c':
            case L'C':
                text.replace(at, 3, 1, kDiameterSign);
                scan = at + 1;
                break;
            case L'd':
            case L'D':
                text.replace(at, 3, 1, kDegreeSign);
                scan = at + 1;
                break;
            case L'p':
            case L'P':
                text.replace(at, 3, 1, kPlusMinusSign);
                scan = at + 1;
                break;
            case L'u':
            case L'U':
                text.erase(at, 3);
                *underline = 1;
                scan = 0;
                break;
            case L'o':
            case L'O':
                text.erase(at, 3);
                *overline = 1;
                scan = 0;
                break;
            default:
                scan = at + 1;
                break;
        }
    }
}

int32_t PasteBitmapRuns(const zun::cad::MonoBitmap& bitmap, int32_t rows, int32_t columns,
                        int32_t firstColumn, int32_t topRow, int32_t runWidth, int32_t imageWidth,
                        int32_t imageHeight) {
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t row = topRow + i;
        if (row < 0 || row >= imageHeight) continue;
        int32_t j = 0;
        while (j < columns) {
            if (!bitmap.IsBlack(j, i)) {
                ++j;
                continue;
            }
            const int32_t start = j;
            while (j < columns && bitmap.IsBlack(j, i)) ++j;
            const int32_t first = std::max(firstColumn + start, 0);
            const int32_t last = std::min(firstColumn + j - 1, imageWidth - 1);
            if (first <= last) DrawRasterRun(row, first, last, runWidth);
        }
    }
    return 1;
}

int32_t GetLayerImageInfo(int32_t layer, LayerImageInfo* info) {
    reditLayerStatus status;
    status.layer = layer;
    const int32_t answer = RasterEdit(REDIT_LAYER_STATUS, &status);
    if (answer == kLayerStatusNone) return answer;
    info->width = static_cast<int32_t>(status.imageWidth);
    info->height = static_cast<int32_t>(status.imageHeight);
    info->resolution =
        (static_cast<int32_t>(status.imageRowDpi) + static_cast<int32_t>(status.imageColumnDpi)) /
        2;
    info->insertionX = status.worldInsertX;
    info->insertionY = status.worldInsertY;
    return answer;
}

int32_t RenderTrueTypeText(int32_t charset, int32_t column, int32_t row, int32_t resolution,
                           int32_t imageWidth, int32_t imageHeight, std::wstring& text,
                           std::wstring face, double height, double widthFactor, int32_t bold,
                           int32_t italic, int32_t pitchAndFamily, int32_t escapement,
                           int32_t runWidth) {
    (void)pitchAndFamily;  // the face is chosen by name; the engine has no family classes
    int32_t underline = 0, overline = 0;
    ApplyTextControlCodes(text, &underline, &overline);
    if (text.empty()) return 1;
    if (resolution < 1) return 0;
    const double unitsPerInch = DrawingUnitsPerInch();
    if (!(unitsPerInch > 0)) return 0;

    zun::cad::FontRequest request;
    request.face = std::move(face);
    request.cellHeight =
        static_cast<int32_t>(resolution * height * kTrueTypeCellPerHeight / unitsPerInch);
    request.averageWidth = static_cast<int32_t>(resolution * height * widthFactor *
                                                kTrueTypeWidthPerHeight / unitsPerInch);
    request.escapement = escapement;
    request.bold = bold != 0;
    request.italic = italic != 0;
    request.underline = underline != 0;
    const auto font = zun::cad::TrueTypeFont::Create(request);
    if (!font) return 0;

    const int32_t descent = font->Descent();
    const zun::cad::TextExtent extent = font->Extent(text);
    int32_t cx = extent.cx, cy = extent.cy;
    if (italic != 0) {
        cx += descent;
        if (charset == kCharsetSymbol) cx += descent;
    }
    int32_t startX = 0, startY = 0, turnHeight = 0;
    if (escapement != 0) {
        cx += 2 * descent;
        const int32_t m = std::max(cx, cy);
        cx = cy = 2 * m;
        startX = startY = static_cast<int32_t>(2 * m / 2.0 + 0.5);
        turnHeight = extent.cy;
    }
    // A text too long for a bitmap of its size fails, so that the stroke fonts can draw it.
    zun::cad::MonoBitmap bitmap(cx + 2, cy + 2);
    if (!bitmap.valid() || !font->Draw(bitmap, startX, startY, text)) return 0;
    const PastePlacement at =
        PlaceBitmap(column, row, escapement, startX, startY, turnHeight, descent, cy);
    return PasteBitmapRuns(bitmap, cy, cx, at.firstColumn, at.topRow, runWidth, imageWidth,
                           imageHeight);
}

int32_t RasterizeText(const TrueTypeTextRequest& request, int32_t blockDepth,
                      const TextTransform* chain, int32_t runWidth) {
    gPoint reference = ReferencePoint(*request.text);
    LayerImageInfo image;
    if (GetLayerImageInfo(0, &image) == kLayerStatusNone) return 0;

    double height = request.text->height();
    double rotation = request.text->rotation();
    const double widthFactor = request.style->xScale();
    if (blockDepth != 0 && chain) {
        // A mirrored block must not turn the face upside down: the size is the scale's.
        height *= std::fabs(chain->yScale);
        ApplyTextTransformToPoint(&reference, chain);
        rotation = TextTransformAngle(&rotation, chain);
    }
    // The image may lie turned in the drawing: the text turns with it in pixels.
    const double onImage = rotation - GetImageAngle();
    const int32_t escapement = static_cast<int32_t>(onImage * kTenthsPerDegree * kDegreesPerRadian);
    WcsToPixel(&reference);
    const int32_t column = static_cast<int32_t>(reference.x);
    const int32_t row = static_cast<int32_t>(reference.y);
    std::wstring text = request.shown ? request.shown : request.text->textStringConst();
    return RenderTrueTypeText(request.charset, column, row, image.resolution, image.width,
                              image.height, text, request.face, height, widthFactor, request.bold,
                              request.italic, request.pitchAndFamily, escapement, runWidth);
}
