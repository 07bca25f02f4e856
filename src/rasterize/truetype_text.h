// Single-line text in a TrueType face, burnt into the current image: the string is rendered by
// the host's font engine into a one-bit bitmap, and every horizontal run of text pixels is drawn
// into the raster as a one-row line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cad/database.h"
#include "rasterize/text_transform.h"

namespace zun::cad {
class MonoBitmap;
}

// What the TrueType text path needs of a text entity: the text and its style (both open for
// read, owned by the caller) and the five values of the style's face.
struct TrueTypeTextRequest {
    const AcDbText* text = nullptr;
    const wchar_t* shown = nullptr;  // what is drawn when not the text's string (a tag)
    const AcDbTextStyleTableRecord* style = nullptr;
    std::wstring face;
    int32_t bold = 0;
    int32_t italic = 0;
    int32_t charset = 0;
    int32_t pitchAndFamily = 0;
};

// The current image as its first raster layer reports it.
struct LayerImageInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t resolution = 0;  // mean of the row and column dots per inch, whole numbers
    double insertionX = 0.0;
    double insertionY = 0.0;
};

// Rendering sizes: the cell height and average character width of the face are these fractions
// of the text height (the height of a capital).
inline constexpr double kTrueTypeCellPerHeight = 1.625;
inline constexpr double kTrueTypeWidthPerHeight = 0.62;
inline constexpr int32_t kCharsetSymbol = 1;

// Non-zero when the text was rendered, 0 when it could not be (the caller then tries SHX).
// `blockDepth` above 0 applies the chain. `runWidth` is the width of the pasted runs, pixels.
int32_t RasterizeText(const TrueTypeTextRequest& request, int32_t blockDepth,
                      const TextTransform* chain, int32_t runWidth);

// Renders `text` (rewritten by the control codes) with its reference point at pixel
// (column, row) of the image: the baseline on that row, the text from the next column on.
// 1 when drawn or empty, 0 on failure.
int32_t RenderTrueTypeText(int32_t charset, int32_t column, int32_t row, int32_t resolution,
                           int32_t imageWidth, int32_t imageHeight, std::wstring& text,
                           std::wstring face, double height, double widthFactor, int32_t bold,
                           int32_t italic, int32_t pitchAndFamily, int32_t escapement,
                           int32_t runWidth);

// %%% becomes "%", %%c, %%d and %%p the diameter, degree and plus-minus signs; %%u and %%o are
// removed and set their flag (underline, overline) for the whole string.
void ApplyTextControlCodes(std::wstring& text, int32_t* underline, int32_t* overline);

// Draws the black runs of the bitmap's first `rows` rows and `columns` columns with the bitmap's
// corner at (firstColumn, topRow) of the image; runs are cut to the image's columns and rows
// that lie outside it are left out. Always 1.
int32_t PasteBitmapRuns(const zun::cad::MonoBitmap& bitmap, int32_t rows, int32_t columns,
                        int32_t firstColumn, int32_t topRow, int32_t runWidth, int32_t imageWidth,
                        int32_t imageHeight);

// The toolkit's layer status for `layer` (the first layer from it that holds an image): its
// status, 0 when no layer holds an image (the info is then untouched).
int32_t GetLayerImageInfo(int32_t layer, LayerImageInfo* info);
