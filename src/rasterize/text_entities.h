// The entity walker's doors into text: single-line texts and attributes in TrueType or SHX
// fonts, attribute definitions (MText ones through a temporary MText), and geometric tolerance
// frames. Each returns 0 when drawn (or when there is nothing to draw) and 2 when it failed
// with its message shown, like every drawing path of the rasteriser.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cad/database.h"
#include "platform/cad/database_resbuf.h"
#include "rasterize/linetypes.h"
#include "rasterize/shx_shape.h"
#include "rasterize/text_transform.h"

inline constexpr int32_t kTextDrawn = 0;
inline constexpr int32_t kTextFailed = 2;

// Entity kinds of RasterizeShxText (the walker's type codes).
inline constexpr int32_t kTextKindText = 7;
inline constexpr int32_t kTextKindAttributeDefinition = 12;
inline constexpr int32_t kTextKindAttribute = 13;

// A text or attribute definition whose style names a TrueType face, drawn through the font
// engine: 0 drawn, 2 declined or failed (another kind, an SHX style, no image). The walker then
// tries the SHX path.
int32_t RasterizeTrueTypeText(const ads_name entity, int32_t blockDepth, const TextTransform* chain,
                              int32_t pen);

// A text, attribute or attribute definition from its group list in its style's SHX fonts.
// `penByColor` 1 takes the pen from the pen table by the entity's colour (else `color`, the
// walker's colour, else the layer's); `runMode` is the walker's run mode flag.
int32_t RasterizeShxText(int32_t blockDepth, int32_t kind, const resbuf* groups,
                         const TextTransform* chain, int32_t pen, int32_t penByColor, int32_t color,
                         int32_t runMode);

// An attribute definition. An MText definition is drawn here; for a single-line one
// `singleLine` comes back 1 and the walker draws it through its text paths.
int32_t RasterizeAttributes(const ads_name entity, const TextTransform* chain, int32_t pen,
                            uint8_t* singleLine);

// A feature control frame: `text` as the entity holds it (group 1), `styleName` its dimension
// style. Boxes use `frameDashes`, separators and symbols `symbolDashes`; `rowOrigin` starts at
// (0, 0) and is carried through `chain` (rotation and insertion of the entity).
int32_t RasterizeTolerance(const ads_name entity, const std::wstring& styleName,
                           const std::wstring& text, const LinetypeDashes& frameDashes,
                           const LinetypeDashes& symbolDashes, gPoint* rowOrigin, int32_t pen,
                           const TextTransform* chain);

// The text style that a tolerance frame's characters use: unset until a dimension style or an
// override names one.
struct TextStyleRef {
    bool set = false;
    ads_name name = {0, 0};
};

// One character (its narrow text, which may hold %% codes) at `position` with `height`, in the
// font of the style (else the dimension style's text style, else the default style). The pen's
// advance is added to `advance`. 0 or 2.
int32_t DrawShxCharacter(const std::string& text, TextStyleRef* style,
                         const std::wstring& dimStyleName, double height, const gPoint& position,
                         double* advance, const TextTransform* chain, int32_t pen);

// The value of the system variable that asks for filled glyphs (0 when it cannot be read).
int32_t GetGlyphFillSetting();

// Wide text as the SHX fonts read it: code page 1252, and \U+XXXX for any other character.
std::string TextForShxFont(const std::wstring& text);

// The sink of SHX glyphs inside blocks: every stroke and arc goes through the chain and the
// dashed-shape primitives, continuous.
class ShxChainSink : public ShxRasterSink {
public:
    ShxChainSink(double pen, const TextTransform* chain)
        : ShxRasterSink(pen, nullptr), pen_(pen), chain_(chain) {}
    int32_t Line(const gPoint& first, const gPoint& second) override;
    int32_t Arc(const RasterArc& arc, bool bulge) override;

private:
    double pen_;
    const TextTransform* chain_;
};
