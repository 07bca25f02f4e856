// The interactive raster selection that every raster edit command runs first: the user answers
// a prompt with windows, polygons, fences, shapes, points and option keywords; each answer is
// turned into pixels of the current image and sent to the toolkit as one pick of the open pick,
// while a clone image over the current image shows what is selected. Enter ends the selection
// (the command goes on), a cancel ends it (the command gives up). Beside it, the pick-and-trace
// loop of the tracing commands.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/rast/packet_geometry.h"

// Option codes of the selection keyword table that the loops act on.
namespace selection {
inline constexpr int32_t kWindow = 0;
inline constexpr int32_t kPolygon = 1;
inline constexpr int32_t kLine = 2;
inline constexpr int32_t kArc = 3;
inline constexpr int32_t kCircle = 4;
inline constexpr int32_t kPrevious = 5;
inline constexpr int32_t kUndo = 6;
inline constexpr int32_t kRemove = 7;
inline constexpr int32_t kAdd = 8;
inline constexpr int32_t kAll = 9;
inline constexpr int32_t kView = 10;
inline constexpr int32_t kObject = 11;
inline constexpr int32_t kCrossing = 12;
inline constexpr int32_t kCrossingPolygon = 13;
inline constexpr int32_t kFence = 14;
inline constexpr int32_t kInside = 15;
inline constexpr int32_t kInsidePolygon = 16;
inline constexpr int32_t kEntities = 17;
inline constexpr int32_t kPoint = 18;
inline constexpr int32_t kTextLine = 22;
inline constexpr int32_t kTextWindow = 23;
inline constexpr int32_t kPixel = 24;
inline constexpr int32_t kCircleTwoPoint = 25;
inline constexpr int32_t kPageText = 26;
inline constexpr int32_t kOutside = 27;
inline constexpr int32_t kRotatedInside = 28;
inline constexpr int32_t kRotatedCrossing = 29;
inline constexpr int32_t kRotatedWindow = 30;
}  // namespace selection

// Selection modes of the loop.
inline constexpr int32_t kSelectionRemoving = 7;
inline constexpr int32_t kSelectionAdding = 8;

// The largest vertex list of a polygon-type pick, closing vertex included.
inline constexpr int32_t kPickVertexCapacity = 128;
// The size of the option prompt buffer, in characters.
inline constexpr int32_t kOptionPromptLength = 1024;

struct RasterSelectionState {
    // The prompt of the option in effect (prompt 112 or 113 with the option's keyword).
    wchar_t optionPrompt[kOptionPromptLength] = {};
    // The vertex list of every polygon-type pick.
    gPoint vertices[kPickVertexCapacity];
    // The shape option of the trace loop, kept while the module is loaded.
    int32_t traceOption = selection::kLine;
};

RasterSelectionState& RasterSelection();

// The ordinary entry: begins the clone, opens the pick (cut mode 1: the picked pixels leave the
// image at the edit), runs the loop. With endClone 1 the clone is ended here, else the caller
// ends it. 1 when the user ended with Enter, 0 on cancel or when the clone cannot be begun.
int32_t SelectRasterObjects(int32_t cutMode, int32_t* option, const wchar_t* keywords,
                            int32_t endClone);
// The same over a pick that the caller opened; the existing selection is shown on the clone.
int32_t SelectRasterObjectsInOpenPick(int32_t cutMode, int32_t* option, const wchar_t* keywords,
                                      int32_t endClone);
// A rotated rectangle first (its four corners, user coordinates, go to `corners`), then the loop.
int32_t SelectRasterInRotatedWindow(int32_t cutMode, int32_t* option, const wchar_t* keywords,
                                    gPoint corners[4]);
// A polygon in pixels first, then the loop.
int32_t SelectRasterInPolygon(int32_t cutMode, int32_t* option, const wchar_t* keywords,
                              const gPolygon& polygon);
// The loop itself; with openPick 1 it opens the pick first.
int32_t RunRasterSelection(int32_t cutMode, int32_t* option, const wchar_t* keywords,
                           int32_t openPick);

// What the trace loop hands a traced shape to: the shape in user coordinates, its width in
// pixels, the pen index (-1) and the layer name (none).
using TracedLineSink = int32_t (*)(gLine* line, double width, int32_t pen, const wchar_t* layer);
using TracedArcSink = int32_t (*)(gArc* arc, double width, int32_t pen, const wchar_t* layer);
using TracedCircleSink = int32_t (*)(gCircle* circle, double width, int32_t pen,
                                     const wchar_t* layer);

// Picks and traces one line, arc or circle at a time; with erase 1 the traced raster goes.
// 0 on cancel or when no image is ready, 1 on Enter.
int32_t TraceRasterShapes(int32_t erase, TracedLineSink line, TracedArcSink arc,
                          TracedCircleSink circle);
