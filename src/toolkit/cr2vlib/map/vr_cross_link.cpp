// The cross-link check of map junction resolution. Where two strokes cross at a shallow angle the
// vectoriser leaves two three-way junctions joined by a short line; that line is a cross link and
// the crossing is really one four-way junction.
//
// At each end of a cross link the two other branches leave the link on its far side (they turn
// away from it) and make a small angle with each other; the longer the link, the smaller that angle
// must be (the branch-angle table, by the link's length in pixels). A very short link (few fitted
// points for its width) passes a quicker test instead: at each end the two branches are not
// opposite and the lines through the link and through the branches' heads meet beyond the link's
// end. Points are 16-bit pixels; cosines are Get_cos_angle's, 32767 for 1.
#include <algorithm>
#include <iterator>

#include "toolkit/cr2vlib/desegment/vr_combine.h"
#include "toolkit/cr2vlib/map/vr_width_snap.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

inline constexpr std::int32_t kThreeWay = 3;
inline constexpr std::uint32_t kQuickTestPoints = 5;
inline constexpr float kQuickTestPointsPerWidth = 1.5f;
inline constexpr std::int32_t kNotOppositeCosine = -32268;
inline constexpr double kCosineScale = 32767.0;

// Branch-angle table: the minimum cosine between the two branches at an end of a link, indexed by
// the number of thresholds that length / 3 reaches.
constexpr std::int32_t kLengthThresholds[] = {6,   9,   12,  15,  18,  21,  24,  27,  30,
                                              35,  40,  45,  50,  55,  60,  70,  80,  90,
                                              100, 110, 120, 130, 150, 175, 200, 250, 500};
constexpr double kMinimumBranchCosine[] = {-1.0,  0.61,  0.72,  0.784, 0.853, 0.877, 0.906,
                                           0.908, 0.92,  0.931, 0.931, 0.948, 0.958, 0.958,
                                           0.962, 0.972, 0.976, 0.976, 0.984, 0.985, 0.987,
                                           0.989, 0.989, 0.989, 0.989, 0.994, 0.994, 0.997};
static_assert(std::size(kMinimumBranchCosine) == std::size(kLengthThresholds) + 1);

struct Point16 {
    std::uint16_t x, y;
};

struct Branches {
    const VrRecord* records[2];
    std::int32_t count;
};

bool IsThreeWayBlob(const VrRecord* junction) {
    return junction && VrKind(junction) == kVrBlob && junction->refCount == kThreeWay;
}

// Crossovers (which name no junctions) count as loops and are passed over.
bool IsLoop(const VrRecord* record) {
    return record->startJunction == record->endJunction;
}

// Records with end directions; a junction holding any other (a join member bridging a gap) is
// no crossing of strokes.
constexpr VrKindMask kDirected = 0x0a36;  // 1, 2, 4, 5, 9, 11

bool HasEndDirection(const VrRecord* record) {
    return VrKindIn(record, kDirected);
}

Point16 StartPoint(const VrRecord* r) {
    return {static_cast<std::uint16_t>(r->x1), static_cast<std::uint16_t>(r->y1)};
}
Point16 EndPoint(const VrRecord* r) {
    return {static_cast<std::uint16_t>(r->x2), static_cast<std::uint16_t>(r->y2)};
}

// The head point of a reference at the end where it meets the junction.
Point16 HeadAt(const VrRecord* junction, const VrRecord* reference) {
    Point16 tail{}, head{};
    Set_direction_vector(reference->startJunction == junction ? 1 : 0, reference, &tail.x, &tail.y,
                         &head.x, &head.y);
    return head;
}

std::int32_t CosineAt(Point16 p1, Point16 vertex, Point16 p2) {
    return Get_cos_angle(p1.x, p1.y, vertex.x, vertex.y, p2.x, p2.y);
}

// The references among the junction's first three that are neither the record nor loops.
Branches OtherReferences(const VrRecord* junction, const VrRecord* record) {
    Branches b{{nullptr, nullptr}, 0};
    for (std::int32_t i = 0; i < kThreeWay; ++i) {
        const VrRecord* q = V_Get_topo_ref(junction, i);
        if (!q || q == record || IsLoop(q)) continue;
        if (!HasEndDirection(q)) return {{nullptr, nullptr}, 0};
        if (b.count < 2) b.records[b.count] = q;
        ++b.count;
    }
    return b;
}

bool vrCrossLinkEndTest(const VrRecord* junction, const VrRecord* record, Point16 p0, Point16 p1) {
    const Branches b = OtherReferences(junction, record);
    if (b.count != 2) return false;
    const Point16 h1 = HeadAt(junction, b.records[0]);
    const Point16 h2 = HeadAt(junction, b.records[1]);
    if (CosineAt(h1, p0, h2) < kNotOppositeCosine) return false;
    VrPoint meet{};
    if (vrIntersectLinesThroughPoints({p0.x, p0.y}, {p1.x, p1.y}, {h1.x, h1.y}, {h2.x, h2.y},
                                      &meet) != 1)
        return false;
    return !Is_span_longest(meet.x, meet.y, p0.x, p0.y, p1.x, p1.y);
}

double TurnAwayBound(std::int32_t length) {
    if (length <= 5) return -0.15;
    if (length <= 12) return -0.5;
    return -0.65;
}

bool vrBranchCosineOk(double cosine, std::int32_t length) {
    const std::int32_t third = length / 3;
    std::int32_t i = 0;
    while (i < static_cast<std::int32_t>(std::size(kLengthThresholds)) &&
           third >= kLengthThresholds[i])
        ++i;
    return cosine >= kMinimumBranchCosine[i];
}

// The two branches at the junction that turn away from the record: their cosine and width.
bool vrCrossLinkBranches(const VrRecord* junction, const VrRecord* record, double bound, Point16 p0,
                         Point16 p1, std::uint16_t* width, double* cosine) {
    if (!IsThreeWayBlob(junction)) return false;
    Branches b{{nullptr, nullptr}, 0};
    for (std::int32_t i = 0; i < kThreeWay; ++i) {
        const VrRecord* q = V_Get_topo_ref(junction, i);
        if (!q || q == record || IsLoop(q)) continue;
        if (!HasEndDirection(q)) return false;
        if (CosineAt(HeadAt(junction, q), p0, p1) / kCosineScale > bound) continue;
        if (b.count < 2) b.records[b.count++] = q;
    }
    if (b.count < 2) return false;
    *cosine =
        CosineAt(HeadAt(junction, b.records[0]), p0, HeadAt(junction, b.records[1])) / kCosineScale;
    *width = static_cast<std::uint16_t>((b.records[0]->width + b.records[1]->width) / 5);
    return true;
}

bool QuickCrossLink(const VrRecord* record) {
    if (!IsThreeWayBlob(record->startJunction) || !IsThreeWayBlob(record->endJunction))
        return false;
    const std::uint32_t n = record->regres ? record->regres->n : 0;
    // A record narrower than a fifth of a pixel counts as one fifth wide.
    const float perWidth = 5.0f * static_cast<float>(n) /
                           static_cast<float>(std::max<std::uint16_t>(record->width, 1));
    if (n >= kQuickTestPoints && perWidth >= kQuickTestPointsPerWidth) return false;
    return vrCrossLinkEndTest(record->startJunction, record, StartPoint(record),
                              EndPoint(record)) &&
           vrCrossLinkEndTest(record->endJunction, record, EndPoint(record), StartPoint(record));
}

}  // namespace

std::int32_t vrCheckCrossLink(const VrRecord* record, std::uint16_t* width) {
    if (record->startJunction == record->endJunction) return 0;
    if (QuickCrossLink(record)) return 1;

    const double bound = TurnAwayBound(record->length);
    std::uint16_t startWidth = 0, endWidth = 0;
    double cosine = 0.0;
    if (!vrCrossLinkBranches(record->startJunction, record, bound, StartPoint(record),
                             EndPoint(record), &startWidth, &cosine) ||
        !vrBranchCosineOk(cosine, record->length))
        return 0;
    if (!vrCrossLinkBranches(record->endJunction, record, bound, EndPoint(record),
                             StartPoint(record), &endWidth, &cosine) ||
        !vrBranchCosineOk(cosine, record->length))
        return 0;
    *width = std::max(startWidth, endWidth);
    return 1;
}

}  // namespace zun::cr2vlib
