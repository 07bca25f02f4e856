// Feature control frames (geometric tolerances): the row boxes, the separators between their
// cells, the geometric tolerance symbols as fixed stroke drawings and the tolerance texts in the
// dimension style's text font.
//
// Sizes are drawing units. The symbol unit U(x) is MetricDefault(x) times the ratio of the text
// height to the dimension style's text height, so symbols grow with an overridden text height
// and by 13.9 in millimetre drawings. Row origins are the lower left corners of the row boxes,
// in the frame's own coordinates before the chain turns and places them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rasterize/text_entities.h"

inline constexpr int32_t kSymbolNotFound = -1;
inline constexpr int32_t kSymbolCount = 19;
inline constexpr double kMetricDefaultFactor = 13.9;
inline constexpr double kDefaultToleranceGap = 0.09;
inline constexpr double kDefaultToleranceHeight = 0.18;

// Kinds of GetDimStyleValue.
inline constexpr int32_t kDimStyleReal = 1040;
inline constexpr int32_t kDimStyleText = 1000;

// The rows of a frame's text: every carriage return or line feed ends one (two in a row leave an
// empty row between them).
std::vector<std::wstring> SplitToleranceRows(const std::wstring& text);

// x, or 13.9 x in a millimetre drawing.
double MetricDefault(double x);
double ScaledMetricDefault(double x, double factor);

int32_t SpecialSymbolIndex(wchar_t key);
// MetricDefault(0.18), or a negative value for a key outside the table.
double SpecialSymbolHeight(wchar_t key);
// The largest symbol height of the row, 0 without symbols, negative for an unknown key.
double ToleranceSymbolMaxHeight(const std::wstring& row);

// One symbol with its cell's lower left corner at `corner`; `width` receives the cell's width.
// 1, or 0 for an unknown key or a stroke that failed.
int32_t DrawSpecialSymbol(wchar_t key, const gPoint& corner, double gap, double boxHeight,
                          double* width, double ratio, const LinetypeDashes& symbolDashes,
                          int32_t pen, const TextTransform* chain);

// The cells of one row from its origin; `rowEnd` receives the row's lower right corner. 1 or 0.
int32_t DrawToleranceRowContent(const std::wstring& row, double ratio, double gap, double height,
                                const gPoint& rowOrigin, gPoint* rowEnd, double boxHeight,
                                TextStyleRef* style, const std::wstring& dimStyleName,
                                const LinetypeDashes& symbolDashes, int32_t pen,
                                const TextTransform* chain);

// One row (numbered from 1) with its box; the origin moves down to the row's lower left. 0 or 2.
int32_t DrawToleranceRow(int32_t rowNumber, const std::wstring& row, double gap, double height,
                         double styleHeight, TextStyleRef* style, const std::wstring& dimStyleName,
                         const LinetypeDashes& frameDashes, const LinetypeDashes& symbolDashes,
                         gPoint* rowOrigin, int32_t pen, const TextTransform* chain);

// A value of a dimension style record: 1 found, 0 not (also for empty names).
int32_t GetDimStyleValue(const std::wstring& table, const std::wstring& record, int32_t code,
                         int32_t kind, double* real, std::wstring* text);

// The entity's dimension style overrides (text height, gap, text style): 1, or 0 when its data
// cannot be read (the values stay as they were).
int32_t ReadDimStyleOverrides(const ads_name entity, double* height, double* gap,
                              TextStyleRef* style);
