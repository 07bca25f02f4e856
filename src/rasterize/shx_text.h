// One line of text in SHX fonts: the text codes (%% sequences for the special signs, over- and
// underline toggles and character numbers, \U+ escapes) and the line drawer that places each
// character's shape along the pen, with a bigfont for double-byte characters and a unifont for
// code points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rasterize/shx_shape.h"

// Codes of ParseTextCodes beyond the characters.
inline constexpr int32_t kShxOverlineToggle = 2001;
inline constexpr int32_t kShxUnderlineToggle = 2002;

// Turns narrow text into codes. `backslashIsLeadByte` is true when the system code page takes a
// backslash for the lead byte of a double-byte character, which opens the \U+ escapes here.
std::vector<int32_t> ParseTextCodes(const std::string& text, bool backslashIsLeadByte = false);
// Four codes read as hexadecimal digits; 0 unless every one is a digit.
int32_t ParseHex4(const int32_t* codes);

// Draws one line of text: 0, or 2 when a font cannot be had or a character is missing from the
// main font (the message was shown). Empty font names are not loaded. `penEnd`, when given,
// receives the pen where the last character left it (glyph units, before the matrix).
int32_t DrawShxTextLine(const std::string& text, std::string bigfontName, std::string fontName,
                        const TextPlacement& placement, int32_t verticalText, ShxStrokeSink& sink,
                        bool fillGlyphs = false, gPoint* penEnd = nullptr);

// A shape entity: the named shape from the first of the shape files that loads and holds it,
// placed with the size as its scale (drawing units per shape unit) and without mirroring.
// 0 when drawn or when there is no shape file at all; 2 when no file holds the shape.
int32_t DrawShapeFromFiles(const std::vector<std::string>& shapeFiles, const std::string& shapeName,
                           const TextPlacement& placement, ShxStrokeSink& sink);
