// The host side of the vectoriser's output: each record a raster-to-vector run hands back
// becomes a CAD entity of the drawing (line, arc, circle, filled triangle, polyline or spline) on
// a layer chosen by its output type, or, while GSMOOTH replays what it collected, is drawn back
// into the raster.
//
// Records arrive by output type: the low four bits are the kind (1 line, 2 arc, 3 circle,
// 4 triangle, 5 point array), the rest says which layer (below 17 plain, 17 to 256 linestyles,
// 257 and above hatches). Coordinates and widths of kinds 1 to 4 are 32-bit integers in 1/1024
// pixel; a point array is doubles: its width (1/1024 pixel), its point count n, then n points in
// whole pixels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cad/database_geometry.h"
#include "toolkit/kestrix/rast/packet_geometry.h"

class CGcPointList;

// Record kinds (the low four bits of an output type).
inline constexpr int32_t kVectorLine = 1;
inline constexpr int32_t kVectorArc = 2;
inline constexpr int32_t kVectorCircle = 3;
inline constexpr int32_t kVectorTriangle = 4;
inline constexpr int32_t kVectorPointArray = 5;
inline constexpr int32_t kVectorKindMask = 15;
// Output types from which on records go to the linestyle and the hatch layer.
inline constexpr int32_t kFirstLinestyleType = 17;
inline constexpr int32_t kFirstHatchType = 257;
// The number of integer values a record of each kind carries (index: kind).
inline constexpr int32_t kVectorValueCount[] = {0, 5, 8, 4, 6};
// Entries of one polyline handed on (its header point included).
inline constexpr int32_t kPolylineChunkEntries = 127;

// A growable list of 64-bit items: GSMOOTH keeps its collected records in one.
class CGcPtrList {
public:
    CGcPtrList(int32_t initialCapacity = 0, int32_t growStep = 8);
    ~CGcPtrList();
    CGcPtrList(const CGcPtrList&) = delete;
    CGcPtrList& operator=(const CGcPtrList&) = delete;

    // The new item's index, or -1 when the list could not grow.
    int32_t Add(int64_t item);
    int32_t Insert(int32_t index, int64_t item);
    int64_t At(int32_t index) const { return items_[index]; }
    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    int32_t GrowAmount() const;
    // Reallocates to n slots keeping the first n items; 0 frees the array. False when the
    // allocation failed (the list is then unchanged).
    bool Resize(int32_t n);

private:
    int64_t* items_ = nullptr;
    int32_t growStep_ = 8;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

// The counters of the records handled, by kind (lines, arcs, circles, triangles, polylines).
struct VectorCounters {
    int32_t lines = 0;
    int32_t arcs = 0;
    int32_t circles = 0;
    int32_t triangles = 0;
    int32_t polylines = 0;
};
const VectorCounters& VectorCounts();

// What a vectorising run tells the output before it starts (the driver sets these).
struct VectorOutputMode {
    int32_t smoothing = 0;  // GSMOOTH: records are drawn into the raster, not made entities
    int32_t edges = 0;      // GECONVRT
};
VectorOutputMode& OutputMode();
// Clears the replay failure flag and makes the current layer the layer of plain records.
void StartVectorOutput();

// The output callback of the runs: 1, or 0 while a failed replay skips records.
int32_t VectorOutputCallback(int32_t type, const int32_t* values);
// GSMOOTH's callback: the record is kept for `FlushCollectedVectors`; 0 when it could not be.
int32_t CollectVectorRecord(int32_t type, const int32_t* values);
// With draw 1 replays the collected records through the output callback; frees them in any
// case. 1, or 0 after a failed replay (reported with ReportError).
int32_t FlushCollectedVectors(int32_t draw);
void ResetVectorCounters();
// Hands the point array whose header is entry `index` of the list on as polylines of at most
// 127 entries (header included), consecutive ones sharing a point; `count` is the header's
// point count + 1. `buffer` holds at least 128 doubles pairs. The index after the array.
int32_t EmitPolylineChunks(int32_t index, int32_t count, int32_t type, double* buffer,
                           const CGcPointList& list);

// The layer of an output type: null (the current layer) for plain records.
const wchar_t* VectorLayerName(int32_t type);
// The pen of the settings' pen table whose width is nearest to a width in 1/1024 pixel.
int32_t NearestPenWidthIndex(int32_t width);
// The stroke width, pixels, with which GSMOOTH draws a record of this width (1/1024 pixel).
int32_t SmoothDrawWidth(int32_t width);
// The angle of a pixel point seen from a pixel centre, radians, measured with y up, in [0, 2 pi).
double PointAngleFromCentre(const gPoint& centre, const gPoint& point);
