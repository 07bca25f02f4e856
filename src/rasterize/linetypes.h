// Linetypes and the linear entities drawn with them: the dash pattern of a linetype read from the
// drawing's linetype table, straight lines drawn through a linetype record (with the text and
// shape elements of complex linetypes), polylines with bulges and widths, and solids and traces.
//
// Lengths are drawing units; pen widths are pixels. Every point passes through the insert chain
// (`TextTransform`) before the primitives convert it to pixels. Results are 0 drawn (or nothing
// to draw) and 2 failed, with the message shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cad/database.h"
#include "platform/cad/database_resbuf.h"
#include "rasterize/text_transform.h"

inline constexpr int32_t kLinetypeDrawn = 0;
inline constexpr int32_t kLinetypeFailed = 2;

// The dash pattern of one linetype, scaled by the global and the entity's linetype scale. A
// count of 0 is a continuous line.
struct LinetypeDashes {
    int32_t count = 0;
    double patternLength = 0.0;
    std::vector<double> dashes;  // > 0 a dash, < 0 a gap, 0 a dot
};

// The linetype name that applies: the inherited one for a by-block entity, the layer's for a
// by-layer (or unnamed) one, else the entity's own.
std::wstring ResolveLinetypeName(const std::wstring& inherited, const std::wstring& layer,
                                 const std::wstring& entity);
// Fills the dash record of the resolved linetype; returns its dash count.
int32_t ReadLinetypeDashes(const std::wstring& inherited, const std::wstring& layer,
                           const std::wstring& entity, double entityScale, LinetypeDashes* dashes);
// The linetype record of the resolved name open for read, or null (continuous, or not found).
AcDbLinetypeTableRecord* OpenLinetypeRecord(const std::wstring& inherited,
                                            const std::wstring& layer, const std::wstring& entity);
double GetGlobalLinetypeScale();
// The larger of the chain's x and y scale products; 1 for an empty chain.
double ChainMaxScale(const TextTransform* chain);

// A lightweight or 2D polyline by its entity name.
int32_t RasterizePolyline(const ads_name entity, const TextTransform* chain, int32_t pen,
                          const std::wstring& inherited, const std::wstring& layerLinetype);
// One straight line through an open linetype record; the points are drawing coordinates inside
// the chain.
int32_t DrawLinetypeLine(AcDbLinetypeTableRecord* record, const gPoint& start, const gPoint& end,
                         double pen, double entityScale, const TextTransform* chain);
// The counter-clockwise arc of a polyline segment with a bulge (the tangent of a quarter of its
// included angle, positive when the arc turns counter-clockwise from start to end).
RasterArc BulgeArc(const gPoint& start, const gPoint& end, double bulge);
// A solid or trace from its group list.
int32_t RasterizeSolid(const resbuf* groups, const TextTransform* chain, int32_t pen);
