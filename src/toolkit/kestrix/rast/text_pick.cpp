// Text picks.
//
// The area's pixels are moved from the current picture into work 1. The objects whose size lies
// in the character range become the text candidates (T1). What is left is vectorised; every long
// line, arc or circle found is traced back (line, arc and circle selection) and put back into the
// image, so that line work crossing the text is not picked. Objects a little larger than
// characters that remain are candidates too; candidates touched by the area's outline stay in the
// image (a letter cut by the border is not picked). What was not picked returns to the image.
#include "toolkit/kestrix/rast/text_pick.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 6.283185307;
constexpr int32_t kValueScale = 1024;
// Vectors shorter than this are never traced back.
constexpr double kShortestTraced = 5.0;
// Objects up to this many times the largest character size are picked after the tracing.
constexpr uint32_t kLargeObjectFactor = 5;
constexpr int32_t kMaxValues = 8;

struct CollectedVector {
    int32_t type;
    int32_t values[kMaxValues];
};

struct TextPickState {
    TextPickVectorizer vectorizer;
    std::vector<CollectedVector> records;  // oldest first; handled newest first
};

TextPickState& State() {
    static TextPickState state;
    return state;
}

int32_t ValueCount(int32_t type) {
    switch (type) {
        case kTextPickLine:
            return 4;
        case kTextPickArc:
            return 7;
        case kTextPickCircle:
            return 3;
        default:
            return 0;
    }
}

void SilentProgress(int32_t) {}

int32_t StatusOfLastError() {
    return rastLastErrorIs(tool_error::kNoMemory) ? kTextPickNoMemory : kTextPickNothing;
}

// Frees the scratch pictures that were made and every collected record.
void reditTextPickFree(TPicture* t1, TPicture* t2, TPicture* t3) {
    FreeTPicture(t1);
    FreeTPicture(t2);
    FreeTPicture(t3);
    State().records.clear();
}

struct Scratch {
    TPicture* t1 = nullptr;
    TPicture* t2 = nullptr;
    TPicture* t3 = nullptr;
    ~Scratch() { reditTextPickFree(t1, t2, t3); }
};

// Moves the black pixels of the current picture under the mask in work 1 into work 1.
bool TakeMasked(TPicture* current, TPicture* work1, bool* taken) {
    if (rastAndImage(work1, current, 0) == 0) return false;
    if (rastAndNotImage(current, work1, 0) == 0) return false;
    *taken = true;
    return true;
}

int32_t FailTake(TPicture* current, TPicture* work1, bool taken) {
    if (!rastLastErrorIs(tool_error::kNoMemory)) return kTextPickNothing;
    if (taken) rastOrImage(current, work1, 0);
    rastClearImage(work1);
    return kTextPickNoMemory;
}

// Traces one collected vector back into T2 and puts it into the image and work 2. 0 on success
// or when nothing was found; else the status of the failure.
int32_t TraceBack(const CollectedVector& v, uint32_t max, TPicture* current, TPicture* work1,
                  TPicture* work2, Scratch& s) {
    const int32_t* a = v.values;
    int32_t found = 0;
    bool traced = false;
    rastClearLastError();
    if (v.type == kTextPickLine) {
        const float dx = static_cast<float>(a[2] - a[0]), dy = static_cast<float>(a[3] - a[1]);
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length <= max || length < kShortestTraced) return 0;
        rastClearImage(s.t2);
        rastClearImage(s.t3);
        const gLine line{static_cast<double>(a[0]), static_cast<double>(a[1]),
                         static_cast<double>(a[2]), static_cast<double>(a[3])};
        gLine fitted{};
        double width = 0;
        found = rastSelectLine(work1, s.t2, &line, 0, 0, 0, &fitted, &width);
        traced = true;
    } else if (v.type == kTextPickArc) {
        const double cx = a[0], cy = a[1], r = a[2], xs = a[3], ys = a[4], xe = a[5], ye = a[6];
        double sweep = std::atan2(xe - cx, ye - cy) - std::atan2(xs - cx, ys - cy);
        if (sweep < 0) sweep += kTwoPi;
        const double length = r * sweep;
        if (length < max * kPi || length < kShortestTraced) return 0;
        rastClearImage(s.t2);
        rastClearImage(s.t3);
        const gArc arc{cx, cy, r, std::atan2(cy - ys, xs - cx), std::atan2(cy - ye, xe - cx)};
        gArc fitted{};
        double width = 0;
        found = rastSelectArc(work1, s.t2, &arc, 0, 0, 0, &fitted, &width);
        traced = true;
    } else if (v.type == kTextPickCircle) {
        const double circumference = a[2] * 6.28318530718;
        if (circumference < max * kPi || circumference < kShortestTraced) return 0;
        rastClearImage(s.t2);
        rastClearImage(s.t3);
        const gCircle circle{static_cast<double>(a[0]), static_cast<double>(a[1]),
                             static_cast<double>(a[2])};
        gCircle fitted{};
        double width = 0;
        found = rastSelectCircle(work1, s.t2, &circle, 1, 1, &fitted, &width);
        traced = true;
    }
    if (!traced) return 0;
    if (found != 0 && rastOrImage(current, s.t2, 0) != 0 && rastOrImage(work2, s.t2, 0) != 0)
        return 0;
    if (rastGetLastError() == 0) return 0;  // nothing found: the next vector
    return StatusOfLastError();
}

}  // namespace

void SetTextPickVectorizer(const TextPickVectorizer& vectorizer) {
    State().vectorizer = vectorizer;
}

int32_t reditTextPickCollect(int32_t type, const int32_t* values) {
    CollectedVector v{};
    v.type = type;
    const int32_t n = ValueCount(type);
    for (int32_t i = 0; i < n; ++i) v.values[i] = values[i] / kValueScale;
    try {
        State().records.push_back(v);
    } catch (const std::bad_alloc&) {
        return kTextPickNoMemory;
    }
    return 0;
}

namespace {

// The pictures of one text pick and the ways back when a step fails: every pixel taken out of
// the current picture is put back into it.
struct TextPick {
    TPicture* current;
    TPicture* work1;
    TPicture* work2;
    TPicture* selection;
    Scratch scratch;

    // Before the long strokes are traced: work 1 (and T1 with the characters) go back.
    int32_t RestoreEarly(bool withT1) {
        rastOrImage(current, work1, 0);
        if (withT1 && scratch.t1 != nullptr) rastOrImage(current, scratch.t1, 0);
        rastClearImage(work1);
        return StatusOfLastError();
    }
    // While they are traced: work 1, work 2 and T1 go back.
    int32_t Restore() {
        const int32_t status = StatusOfLastError();
        rastOrImage(current, work1, 0);
        rastOrImage(current, work2, 0);
        rastOrImage(current, scratch.t1, 0);
        rastClearImage(work1);
        rastClearImage(work2);
        return status;
    }
    // After they were traced: as Restore, and the selection loses what the pick added.
    int32_t FailLate() {
        const int32_t status = StatusOfLastError();
        rastOrImage(current, work1, 0);
        rastOrImage(current, work2, 0);
        rastOrImage(current, scratch.t1, 0);
        rastAndNotImage(selection, work1, 0);
        rastAndNotImage(selection, work2, 0);
        rastAndNotImage(selection, scratch.t1, 0);
        rastClearImage(work1);
        rastClearImage(work2);
        return status;
    }
};

// Vectorises what is left in work 1 with a silent progress callback; the vectors are collected.
// False when there is no vectoriser: the pick cannot tell line work from text then.
bool VectorizeRest(TPicture* work1) {
    const TextPickVectorizer& v = State().vectorizer;
    if (v.vectorize == nullptr) {
        FailTool(tool_error::kUnsupported, "r2vCadVectorize");
        return false;
    }
    const VectorProgressFn previous =
        v.setProgress != nullptr ? v.setProgress(SilentProgress) : nullptr;
    v.vectorize(work1, reditTextPickCollect);
    if (v.setProgress != nullptr) v.setProgress(previous);
    return true;
}

// Traces the long lines, arcs and circles among the collected vectors back into the image and
// work 2, newest first; 0, or the status of the first failure (the records are then dropped).
int32_t TraceBackRecords(uint32_t max, TextPick& p) {
    auto& records = State().records;
    while (!records.empty()) {
        const CollectedVector record = records.back();
        records.pop_back();
        const int32_t status = TraceBack(record, max, p.current, p.work1, p.work2, p.scratch);
        if (status != 0) {
            records.clear();
            return status;
        }
    }
    return 0;
}

// With the long strokes out: the characters and the objects somewhat larger than characters
// are picked, except those the area's outline touches; what was not picked returns to the
// image and the pick goes to the selection.
bool TakeCharacters(const gExtents* box, uint32_t min, uint32_t max, const gPolygon* outline,
                    rastGC* gc, TextPick& p) {
    TPicture* t1 = p.scratch.t1;
    TPicture* t2 = p.scratch.t2;
    rastClearLastError();
    if (rastAndNotImage(p.work1, p.work2, 0) == 0) return false;
    rastClearImage(t2);
    rastSelectWindowObjects(p.work1, t2, box, 1, min, kLargeObjectFactor * max, 0);
    if (rastLastErrorIs(tool_error::kNoMemory) || rastOrImage(t1, t2, 0) == 0) return false;
    const gPolyline border{outline->vertcnt, outline->closed, outline->vertlst};
    rastSelectObjectPolyLines(t1, p.work2, &border, box, gc);
    if (rastLastErrorIs(tool_error::kNoMemory) || rastAndNotImage(t1, p.work2, 0) == 0 ||
        rastOrImage(p.current, p.work2, 0) == 0)
        return false;
    return rastAndNotImage(p.work1, t1, 0) != 0 && rastOrImage(p.current, p.work1, 1) != 0 &&
           rastClearImage(p.work2) != 0 && rastOrImage(p.work1, t1, 0) != 0 &&
           rastOrImage(p.work2, t1, 0) != 0 && rastOrImage(p.selection, t1, 0) != 0 &&
           rastAndNotImage(p.work1, p.current, 0) != 0;
}

}  // namespace

int32_t reditPickText(const gExtents* box, uint32_t* charSizeMin, uint32_t* charSizeMax,
                      const gPolygon* outline, rastGC* gc, TPicture* current, TPicture* work1,
                      TPicture* work2, TPicture* selection) {
    const uint32_t min = *charSizeMin, max = *charSizeMax;
    TextPick p{current, work1, work2, selection, {}};
    Scratch& s = p.scratch;
    State().records.clear();
    rastSetGCColor(gc, 1);
    if (rastPackWhiteImage(work1) == 0) return p.RestoreEarly(false);
    s.t1 = rastAllocRegisterImage(work1);
    s.t2 = rastAllocRegisterImage(work1);
    s.t3 = rastAllocRegisterImage(work1);
    if (s.t1 == nullptr || s.t2 == nullptr || s.t3 == nullptr) return p.RestoreEarly(false);
    // The objects of character size.
    rastClearLastError();
    rastSelectWindowObjects(work1, s.t1, box, 1, min, max, 0);
    rastAndNotImage(work1, s.t1, 0);
    if (rastLastErrorIs(tool_error::kNoMemory)) return p.RestoreEarly(true);
    if (!VectorizeRest(work1)) {
        p.RestoreEarly(true);
        return kTextPickNothing;
    }
    if (TraceBackRecords(max, p) != 0) return p.Restore();
    if (!TakeCharacters(box, min, max, outline, gc, p)) return p.FailLate();
    return kTextPickDone;
}

int32_t reditPickTextWindow(const gExtents* window, uint32_t* charSizeMin, uint32_t* charSizeMax,
                            rastGC* gc, TPicture* current, TPicture* work1, TPicture* work2,
                            TPicture* selection) {
    gExtents box = *window;
    reditNormalizeBox(&box, current);
    const double w = box.xmax - box.xmin, h = box.ymax - box.ymin;
    if (w <= 0.0 || h <= 0.0) return kTextPickDone;
    uint32_t& lo = *charSizeMin;
    uint32_t& hi = *charSizeMax;
    if (lo > hi) std::swap(lo, hi);
    if (lo == hi) hi = lo + 1;
    if (lo >= w) {
        lo = static_cast<uint32_t>(w - 1.0);
        if (lo >= h) lo = static_cast<uint32_t>(h - 1.0);
    }
    if (hi >= w && hi >= h) hi = static_cast<uint32_t>(std::max(w, h) - 1.0);
    rastSetGCColor(gc, 1);
    std::vector<gPoint> vertices;
    try {
        vertices = {{box.xmin, box.ymin},
                    {box.xmin, box.ymax},
                    {box.xmax, box.ymax},
                    {box.xmax, box.ymin},
                    {box.xmin, box.ymin}};
    } catch (const std::bad_alloc&) {
        return kTextPickNoMemory;
    }
    const gPolygon outline{5, kGeometryClosed, vertices.data()};
    bool taken = false;
    rastClearLastError();
    if (rastClearImage(work1) == 0 || rastDrawFilledRectangle(work1, &box, gc) == 0 ||
        !TakeMasked(current, work1, &taken))
        return FailTake(current, work1, taken);
    return reditPickText(&box, charSizeMin, charSizeMax, &outline, gc, current, work1, work2,
                         selection);
}

int32_t reditPickTextLine(const gLine* line, uint32_t* charSizeMin, uint32_t* charSizeMax,
                          rastGC* gc, TPicture* current, TPicture* work1, TPicture* work2,
                          TPicture* selection) {
    const double theta = std::atan2(line->y2 - line->y1, line->x2 - line->x1);
    uint32_t& lo = *charSizeMin;
    uint32_t& hi = *charSizeMax;
    if (lo == hi) hi = lo + 1;
    if (hi < lo) std::swap(lo, hi);
    const double m = hi;
    gExtents box{std::min(line->x1, line->x2) - m, std::min(line->y1, line->y2) - m,
                 std::max(line->x1, line->x2) + m, std::max(line->y1, line->y2) + m};
    reditNormalizeBox(&box, current);
    if (box.xmax - box.xmin <= 0.0 || box.ymax - box.ymin <= 0.0) return kTextPickDone;
    rastSetGCColor(gc, 1);
    const double dx = -std::sin(theta) * m / 2.0, dy = std::cos(theta) * m / 2.0;
    const auto clamp = [&](double x, double y) {
        return gPoint{std::clamp(x, box.xmin, box.xmax), std::clamp(y, box.ymin, box.ymax)};
    };
    std::vector<gPoint> band;
    try {
        band = {clamp(line->x1 + dx, line->y1 + dy), clamp(line->x2 + dx, line->y2 + dy),
                clamp(line->x2 - dx, line->y2 - dy), clamp(line->x1 - dx, line->y1 - dy),
                clamp(line->x1 + dx, line->y1 + dy)};
    } catch (const std::bad_alloc&) {
        return kTextPickNoMemory;
    }
    const gPolygon outline{5, kGeometryClosed, band.data()};
    bool taken = false;
    rastClearLastError();
    if (rastClearImage(work1) == 0 || rastDrawFilledPolygon(work1, &outline, gc) == 0 ||
        !TakeMasked(current, work1, &taken))
        return FailTake(current, work1, taken);
    return reditPickText(&box, charSizeMin, charSizeMax, &outline, gc, current, work1, work2,
                         selection);
}

}  // namespace zun::kestrix
