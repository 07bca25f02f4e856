// The vectoriser's output to CAD entities and GSMOOTH's replay; see vector_output.h.
//
// Pixel coordinates have y downwards; angles handed to the CAD side are measured with y up, so
// an arc's start and end angles come from its start and end points with the rows flipped. A
// record's start runs to its end with decreasing angle in pixel space, which is increasing
// angle with y up: the ends need no swap.
//
// Pen widths of the settings' pen table are inch lengths. A width in 1/1024 pixel and a pen are
// compared through pen width x resolution x 1024 / units per inch, the units per inch being the
// drawing scale (divided by 25.4 for a millimetre record); GSMOOTH's pen-table strokes use the
// same conversion, so that millimetre drawings draw the pen's true width.
#include "vectorize/vector_output.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "image/point_list.h"
#include "shell/dialog_options.h"
#include "shell/entity_builders.h"
#include "shell/error_report.h"
#include "shell/pixel_coordinates.h"
#include "shell/settings.h"
#include "toolkit/kestrix/edit/raster_edit.h"

namespace {

constexpr double kFixedPoint = 1024.0;
constexpr int32_t kNoPen = -1;
constexpr int32_t kNoColour = -1;
// Status of a record the collections lost (out of memory).
constexpr int32_t kOutOfMemory = 27;
constexpr int32_t kLargestGrowth = 8192;
constexpr int32_t kDefaultGrowStep = 8;
constexpr int32_t kItemsGrowStep = 8;

struct VectorOutputState {
    VectorCounters counters;
    VectorOutputMode mode;
    int32_t replayFailed = 0;
    // The first failure of the run's replay or collection: a RasterEdit status, or 27 for a
    // record lost; 0 while none.
    int32_t failureStatus = 0;
    std::unique_ptr<CGcPtrList> records;
    std::unique_ptr<CGcPointList> points;
};

VectorOutputState& Output() {
    static VectorOutputState state;
    return state;
}

double Pixels(int32_t value) {
    return value / kFixedPoint;
}

// Units per inch of the pen conversion: the drawing scale, for a millimetre record divided by
// 25.4.
double PenUnitsPerInch() {
    const RastSettings& settings = CurrentSettings();
    double unitsPerInch = settings.unitsPerInchX;
    if (settings.units == kUnitsMillimetres) unitsPerInch /= kMillimetresPerInch;
    return unitsPerInch;
}

// A pen's width in 1/1024 pixel.
double PenWidthFixed(int32_t pen) {
    const double unitsPerInch = PenUnitsPerInch();
    if (unitsPerInch == 0.0) return 0.0;
    return CurrentSettings().pens[pen].width * CurrentSettings().resolution * kFixedPoint /
           unitsPerInch;
}

int32_t PenOf(int32_t width) {
    return VectorizeOptions().VectorizeByWidth == 1 ? NearestPenWidthIndex(width) : kNoPen;
}

int32_t ColourOfPen(int32_t pen) {
    return pen == kNoPen ? kNoColour : CurrentSettings().pens[pen].colour;
}

// Draws into the raster while replaying; a failure skips the rest of the replay.
void DrawIntoRaster(int32_t operation, void* packet) {
    VectorOutputState& state = Output();
    const int32_t status = RasterEdit(operation, packet);
    if (status == REDIT_OK) return;
    state.replayFailed = 1;
    if (state.failureStatus == 0) state.failureStatus = status;
}

void OutputLine(const int32_t* v, const wchar_t* layer) {
    gLine line{Pixels(v[0]), Pixels(v[1]), Pixels(v[2]), Pixels(v[3])};
    if (Output().mode.smoothing) {
        reditLine packet;
        packet.source = line;
        packet.width = SmoothDrawWidth(v[4]);
        DrawIntoRaster(REDIT_LINE, &packet);
    } else {
        LinePixelToUcs(&line);
        MakeLineEntity(&line, 0.0, PenOf(v[4]), layer);
    }
    ++Output().counters.lines;
}

// An arc or circle of no radius is a point the tracer met, not line work: nothing is made of it
// (the drawing would refuse it).
void OutputArc(const int32_t* v, const wchar_t* layer) {
    if (v[2] <= 0) return;
    const gPoint centre{Pixels(v[0]), Pixels(v[1])};
    gArc arc{centre.x, centre.y, Pixels(v[2]),
             PointAngleFromCentre(centre, {Pixels(v[3]), Pixels(v[4])}),
             PointAngleFromCentre(centre, {Pixels(v[5]), Pixels(v[6])})};
    if (Output().mode.smoothing) {
        reditArc packet;
        packet.source = arc;
        packet.width = SmoothDrawWidth(v[7]);
        DrawIntoRaster(REDIT_ARC, &packet);
    } else {
        ArcPixelToUcs(&arc);
        MakeArcEntity(&arc, 0.0, PenOf(v[7]), layer);
    }
    ++Output().counters.arcs;
}

void OutputCircle(const int32_t* v, const wchar_t* layer) {
    if (v[2] <= 0) return;
    gCircle circle{Pixels(v[0]), Pixels(v[1]), Pixels(v[2])};
    if (Output().mode.smoothing) {
        reditCircle packet;
        packet.source = circle;
        packet.width = SmoothDrawWidth(v[3]);
        DrawIntoRaster(REDIT_CIRCLE, &packet);
    } else {
        CirclePixelToUcs(&circle);
        MakeCircleEntity(&circle, 0.0, PenOf(v[3]), layer);
    }
    ++Output().counters.circles;
}

void OutputTriangle(const int32_t* v, const wchar_t* layer) {
    gPoint corners[4] = {{Pixels(v[0]), Pixels(v[1])},
                         {Pixels(v[2]), Pixels(v[3])},
                         {Pixels(v[4]), Pixels(v[5])},
                         {Pixels(v[0]), Pixels(v[1])}};
    if (Output().mode.smoothing) {
        reditPolygon packet;
        packet.poly = {4, kGeometryClosed, corners};
        DrawIntoRaster(REDIT_POLYGON, &packet);
    } else {
        for (gPoint& corner : corners) PixelToUcs(&corner);
        MakeFourPointEntity(corners, kNoPen, layer);
    }
    ++Output().counters.triangles;
}

// A point array: doubles (width, n, then n points in pixels).
void OutputPointArray(const double* v, const wchar_t* layer) {
    const int32_t width = static_cast<int32_t>(v[0]);
    const int32_t count = static_cast<int32_t>(v[1]);
    if (count < 0) return;
    std::vector<gPoint> points(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) points[i] = {v[2 + 2 * i], v[3 + 2 * i]};
    if (Output().mode.smoothing) {
        reditPline packet;
        packet.source = {count, kGeometryOpen, points.data()};
        packet.width = SmoothDrawWidth(width);
        DrawIntoRaster(REDIT_PLINE, &packet);
    } else {
        for (gPoint& point : points) PixelToUcs(&point);
        const int32_t pen = PenOf(width);
        if (VectorizeOptions().VectorizeSpline == 1)
            MakeSplineEntity(count, points.data(), 0.0, ColourOfPen(pen), layer);
        else
            MakePolylineEntity(count, points.data(), 0.0, pen, layer);
    }
    ++Output().counters.polylines;
}

bool AddItem(CGcPtrList& list, int64_t item) {
    return list.Add(item) >= 0;
}

// Notes a record the collections could not keep.
int32_t RecordLost() {
    if (Output().failureStatus == 0) Output().failureStatus = kOutOfMemory;
    return 0;
}

}  // namespace

// ---- CGcPtrList

CGcPtrList::CGcPtrList(int32_t initialCapacity, int32_t growStep)
    : growStep_(growStep < 1 ? kDefaultGrowStep : growStep) {
    if (initialCapacity > 0) Resize(initialCapacity);
}

CGcPtrList::~CGcPtrList() {
    std::free(items_);
}

int32_t CGcPtrList::GrowAmount() const {
    int32_t growth = std::min(count_, kLargestGrowth);
    if (growth < growStep_) growth = growStep_;
    return growth == 0 ? kDefaultGrowStep : growth;
}

bool CGcPtrList::Resize(int32_t n) {
    if (n == capacity_) return true;
    if (n <= 0) {
        std::free(items_);
        items_ = nullptr;
        capacity_ = count_ = 0;
        return true;
    }
    auto* grown = static_cast<int64_t*>(std::realloc(items_, sizeof(int64_t) * n));
    if (grown == nullptr) return false;
    items_ = grown;
    capacity_ = n;
    if (count_ > n) count_ = n;
    return true;
}

int32_t CGcPtrList::Insert(int32_t index, int64_t item) {
    if (index < 0 || index > count_) return -1;
    if (count_ >= capacity_ && !Resize(count_ + GrowAmount())) return -1;
    for (int32_t i = count_; i > index; --i) items_[i] = items_[i - 1];
    items_[index] = item;
    ++count_;
    return index;
}

int32_t CGcPtrList::Add(int64_t item) {
    return Insert(count_, item);
}

// ---- the output

const VectorCounters& VectorCounts() {
    return Output().counters;
}

VectorOutputMode& OutputMode() {
    return Output().mode;
}

void StartVectorOutput() {
    Output().replayFailed = 0;
    Output().failureStatus = 0;
}

void ResetVectorCounters() {
    Output().counters = VectorCounters{};
}

const wchar_t* VectorLayerName(int32_t type) {
    if (type >= kFirstHatchType) return SettingsGlobals().ZunHatches.c_str();
    if (type >= kFirstLinestyleType) return SettingsGlobals().ZunLinestyles.c_str();
    return nullptr;
}

int32_t VectorOutputCallback(int32_t type, const int32_t* values) {
    if (Output().replayFailed) return 0;
    const wchar_t* layer = VectorLayerName(type);
    switch (type & kVectorKindMask) {
        case kVectorLine:
            OutputLine(values, layer);
            break;
        case kVectorArc:
            OutputArc(values, layer);
            break;
        case kVectorCircle:
            OutputCircle(values, layer);
            break;
        case kVectorTriangle:
            OutputTriangle(values, layer);
            break;
        case kVectorPointArray:
            OutputPointArray(reinterpret_cast<const double*>(values), layer);
            break;
        default:
            break;
    }
    return 1;
}

int32_t CollectVectorRecord(int32_t type, const int32_t* values) {
    VectorOutputState& state = Output();
    const int32_t kind = type & kVectorKindMask;
    if (kind == kVectorPointArray) {
        if (!state.points) state.points.reset(new (std::nothrow) CGcPointList(0, kItemsGrowStep));
        if (!state.points) return RecordLost();
        const auto* v = reinterpret_cast<const double*>(values);
        const int32_t count = static_cast<int32_t>(v[1]);
        if (count < 0) return 1;
        const int32_t before = state.points->Count();
        state.points->Add(AcGePoint2d(v[0], v[1]));
        for (int32_t i = 0; i < count; ++i)
            state.points->Add(AcGePoint2d(v[2 + 2 * i], v[3 + 2 * i]));
        if (state.points->Count() != before + count + 1) return RecordLost();
        return 1;
    }
    if (kind < kVectorLine || kind > kVectorTriangle) return 1;
    if (!state.records) state.records.reset(new (std::nothrow) CGcPtrList(0, kItemsGrowStep));
    if (!state.records) return RecordLost();
    bool kept = AddItem(*state.records, type);
    for (int32_t i = 0; kept && i < kVectorValueCount[kind]; ++i)
        kept = AddItem(*state.records, values[i]);
    if (!kept) return RecordLost();
    return 1;
}

int32_t EmitPolylineChunks(int32_t index, int32_t count, int32_t type, double* buffer,
                           const CGcPointList& list) {
    const double width = list.At(index)->x;
    int32_t used = std::min(count, kPolylineChunkEntries);
    // The first record: the header and up to 126 points.
    buffer[0] = width;
    buffer[1] = used - 1;
    for (int32_t i = 1; i < used; ++i) {
        buffer[2 * i] = list.At(index + i)->x;
        buffer[2 * i + 1] = list.At(index + i)->y;
    }
    VectorOutputCallback(type, reinterpret_cast<const int32_t*>(buffer));
    // Later records: the header, the previous record's last point, and up to 126 new points.
    while (used < count) {
        const int32_t fresh = std::min(count - used, kPolylineChunkEntries - 1);
        const AcGePoint2d* shared = list.At(index + used - 1);
        buffer[0] = width;
        buffer[1] = fresh + 1;
        buffer[2] = shared->x;
        buffer[3] = shared->y;
        for (int32_t i = 0; i < fresh; ++i) {
            buffer[4 + 2 * i] = list.At(index + used + i)->x;
            buffer[5 + 2 * i] = list.At(index + used + i)->y;
        }
        VectorOutputCallback(type, reinterpret_cast<const int32_t*>(buffer));
        used += fresh;
    }
    return index + count;
}

int32_t FlushCollectedVectors(int32_t draw) {
    VectorOutputState& state = Output();
    if (draw == 1) {
        if (state.records) {
            const CGcPtrList& records = *state.records;
            int32_t values[8];
            for (int32_t i = 0; i < records.Count();) {
                const int32_t type = static_cast<int32_t>(records.At(i++));
                const int32_t kind = type & kVectorKindMask;
                const int32_t n = kVectorValueCount[kind];
                for (int32_t k = 0; k < n && i < records.Count(); ++k)
                    values[k] = static_cast<int32_t>(records.At(i++));
                VectorOutputCallback(type, values);
            }
        }
        if (state.points) {
            // Header and points of the longest chunk: 127 entries, plus the shared point.
            double buffer[2 * (kPolylineChunkEntries + 1)];
            const CGcPointList& points = *state.points;
            for (int32_t i = 0; i < points.Count();) {
                const int32_t count = static_cast<int32_t>(points.At(i)->y) + 1;
                i = EmitPolylineChunks(i, count, kVectorPointArray, buffer, points);
            }
        }
    }
    state.records.reset();
    state.points.reset();
    const int32_t failure = state.failureStatus;
    state.failureStatus = 0;
    if (draw == 1 && failure != 0) {
        ReportError(failure);
        return 0;
    }
    return 1;
}

int32_t NearestPenWidthIndex(int32_t width) {
    int32_t best = 0;
    int64_t bestDifference = std::numeric_limits<int64_t>::max();
    for (int32_t pen = 0; pen < kPenCount; ++pen) {
        const double difference = PenWidthFixed(pen) - width;
        const int64_t truncated = std::llabs(static_cast<int64_t>(difference));
        if (truncated < bestDifference) {
            bestDifference = truncated;
            best = pen;
        }
    }
    return best;
}

int32_t SmoothDrawWidth(int32_t width) {
    const RastSettings& settings = CurrentSettings();
    switch (VectorizeOptions().VectorizeWidthMode) {
        case kWidthPenTable:
            return static_cast<int32_t>(PenWidthFixed(NearestPenWidthIndex(width)) / kFixedPoint);
        case kWidthAverage:
            return static_cast<int32_t>(std::lround(width / kFixedPoint));
        default:
            if (settings.unitsPerInchX == 0.0) return 0;
            return static_cast<int32_t>(settings.lineWidthA * settings.resolution /
                                        settings.unitsPerInchX);
    }
}

double PointAngleFromCentre(const gPoint& centre, const gPoint& point) {
    const double dx = point.x - centre.x;
    const double dy = centre.y - point.y;
    if (dx != 0.0) {
        const double angle = std::atan2(dy, dx);
        return angle < 0.0 ? angle + 2.0 * std::numbers::pi : angle;
    }
    return dy >= 0.0 ? std::numbers::pi / 2.0 : 3.0 * std::numbers::pi / 2.0;
}
