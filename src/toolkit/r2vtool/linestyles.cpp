// Dashed alignments as linestyles. A composed record (the owner) whose pieces repeat one dash
// length with one gap is a dashed line, arc or circle: when every piece is a dash the owner itself
// becomes a linestyle member; when long solid pieces are mixed in, the owner is cut into solid and
// dashed pieces of its own geometry and is itself no longer output.
//
// The members of an owner are ordered along it (by the major axis for a line, by chaining nearest
// ends for a curve), which gives each its length and the gap to the next one in whole pixels. The
// longest run of members with similar dashes and gaps gives the pattern: its mean dash and mean
// gap. Coordinates are plain pixels; curves are measured along the owner's circle.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/geometry/geo.h"
#include "toolkit/kestrix/rast/rast_convert.h"
#include "toolkit/r2vtool/postprocess.h"

namespace zun::r2vtool {
namespace {

using namespace zun::cr2vlib;
namespace kx = zun::kestrix;

constexpr VrKindMask kLinestyleKinds = 0x05ee;  // 1, 2, 3, 5, 6, 7, 8, 10
constexpr std::size_t kMinDashMembers = 3;
// Bounds of a dash (pixels) and a gap, and of their ratio, for a run to start.
constexpr std::int32_t kDashMin = 10, kDashMax = 250;
constexpr std::int32_t kGapMin = 5, kGapMax = 125;
constexpr std::int32_t kDashPerGapMax = 6, kGapPerDashMax = 2;
// The half-width of the windows that later dashes and gaps must fall in.
constexpr std::int32_t kWindowMax = 20;
// Dashes are within this fraction of the mean dash.
constexpr double kDashSpread = 0.66;
constexpr std::uint8_t kStyleSolid = 0;
constexpr std::uint8_t kStyleDashed = 1;
constexpr std::uint8_t kStyleNotOutput = 255;

std::int32_t Rnd(double v) {
    return kx::RoundAwayToInt(v);
}

VrPoint Start(const R2vMember& m) {
    return {m.x1, m.y1};
}
VrPoint End(const R2vMember& m) {
    return {m.x2, m.y2};
}
void Reverse(R2vMember& m) {
    std::swap(m.x1, m.x2);
    std::swap(m.y1, m.y2);
}
bool Same(VrPoint a, VrPoint b) {
    return a.x == b.x && a.y == b.y;
}
double Distance(VrPoint a, VrPoint b) {
    return std::sqrt(vrDistSq(a, b));
}

void DeleteOwnedRecords() {
    V_Open_scan(kLinestyleKinds, 0);
    for (VrRecord* r = V_Next_record(); r; r = V_Next_record())
        if (r->owners[0]) V_Delete_record(r);
    V_Close_scan();
}

bool InWindow(std::int32_t value, std::int32_t centre, std::int32_t half) {
    return value >= centre - half && value <= centre + half;
}

// Marks every member with the length of its run and returns the first member of the longest run
// and its length (the first of equals).
std::pair<std::size_t, std::size_t> LongestDashRun(R2vMemberTable& table) {
    std::size_t bestStart = 0, bestCount = 0;
    for (std::size_t i = 0; i < table.size();) {
        const std::int32_t dash = table[i].length, gap = table[i].gap;
        bool broken = !(dash >= kDashMin && dash <= kDashMax && gap >= kGapMin && gap <= kGapMax &&
                        dash <= kDashPerGapMax * gap && gap <= kGapPerDashMax * dash);
        const std::int32_t dashHalf = std::min(dash / 2, kWindowMax);
        const std::int32_t gapHalf = std::min(gap / 2, kWindowMax);
        std::size_t j = i + 1;
        while (j < table.size() && !broken && InWindow(table[j].length, dash, dashHalf)) {
            if (!InWindow(table[j].gap, gap, gapHalf)) broken = true;
            ++j;
        }
        const std::size_t count = j - i;
        for (std::size_t k = i; k < j; ++k) table[k].runLength = static_cast<std::int32_t>(count);
        if (count > bestCount) bestStart = i, bestCount = count;
        i = j;
    }
    return {bestStart, bestCount};
}

void FindOwnerLinestyle(R2vMemberTable& table, VrRecord* owner) {
    if (table.size() < kMinDashMembers) return;
    if (VrKind(owner) == kVrDesegLine)
        r2vOrderLineMembers(table);
    else
        r2vOrderArcMembers(table, owner);
    const auto [start, count] = LongestDashRun(table);
    if (count < kMinDashMembers) return;
    std::int64_t lengths = 0, gaps = 0;
    for (std::size_t k = start; k < start + count; ++k) {
        lengths += table[k].length;
        gaps += table[k].gap;
    }
    gaps -= table[start + count - 1].gap;
    const auto dash = static_cast<std::int32_t>(lengths / static_cast<std::int64_t>(count));
    const auto gap = static_cast<std::int32_t>(gaps / static_cast<std::int64_t>(count - 1));
    r2vSplitLinestyle(table, dash, gap, owner);
}

}  // namespace

void r2vFindLinestyles(std::int32_t linestyleFlag) {
    if (linestyleFlag == 0) {
        DeleteOwnedRecords();
        return;
    }
    // The owners in the scan order of their first piece, each with its pieces in scan order.
    std::vector<VrRecord*> owners;
    std::map<VrRecord*, R2vMemberTable> members;
    V_Open_scan(kLinestyleKinds, 0);
    for (VrRecord* r = V_Next_record(); r; r = V_Next_record()) {
        VrRecord* owner = r->owners[0];
        if (!owner) continue;
        auto [it, added] = members.try_emplace(owner);
        if (added) owners.push_back(owner);
        it->second.push_back({r->x1, r->y1, r->x2, r->y2, 0, 0, 0});
    }
    V_Close_scan();
    for (VrRecord* owner : owners) FindOwnerLinestyle(members[owner], owner);
    DeleteOwnedRecords();
}

void r2vOrderLineMembers(R2vMemberTable& table) {
    if (table.empty()) return;
    std::int32_t xmin = table[0].x1, xmax = xmin, ymin = table[0].y1, ymax = ymin;
    for (const R2vMember& m : table) {
        xmin = std::min({xmin, m.x1, m.x2});
        xmax = std::max({xmax, m.x1, m.x2});
        ymin = std::min({ymin, m.y1, m.y2});
        ymax = std::max({ymax, m.y1, m.y2});
    }
    const bool alongY = xmax - xmin < ymax - ymin;
    auto major = [alongY](VrPoint p) { return alongY ? p.y : p.x; };
    for (R2vMember& m : table)
        if (major(End(m)) < major(Start(m))) Reverse(m);
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        std::size_t least = i;
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (major(Start(table[j])) < major(Start(table[least]))) least = j;
        if (least != i)
            std::rotate(table.begin() + i, table.begin() + least, table.begin() + least + 1);
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i].length = Rnd(Distance(Start(table[i]), End(table[i])));
        table[i].gap = i + 1 < table.size() ? Rnd(Distance(End(table[i]), Start(table[i + 1]))) : 0;
    }
}

void r2vOrderArcMembers(R2vMemberTable& table, const VrRecord* owner) {
    if (table.empty()) return;
    const VrPoint ownerStart{owner->x1, owner->y1};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const bool atEnd = Same(End(table[i]), ownerStart);
        if (!atEnd && !Same(Start(table[i]), ownerStart)) continue;
        if (atEnd) Reverse(table[i]);
        std::rotate(table.begin(), table.begin() + i, table.begin() + i + 1);
        break;
    }
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        const VrPoint from = End(table[i]);
        std::size_t best = i + 1;
        bool bestAtEnd = false;
        std::int32_t bestDistance = -1;
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            const std::int32_t toStart = Rnd(Distance(from, Start(table[j])));
            const std::int32_t toEnd = Rnd(Distance(from, End(table[j])));
            if (bestDistance < 0 || toStart < bestDistance)
                best = j, bestAtEnd = false, bestDistance = toStart;
            if (toEnd < bestDistance) best = j, bestAtEnd = true, bestDistance = toEnd;
        }
        std::rotate(table.begin() + i + 1, table.begin() + best, table.begin() + best + 1);
        if (bestAtEnd) Reverse(table[i + 1]);
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i].length = r2vArcDistance(Start(table[i]), End(table[i]), owner);
        table[i].gap =
            i + 1 < table.size() ? r2vArcDistance(End(table[i]), Start(table[i + 1]), owner) : 0;
    }
}

std::int32_t r2vArcDistance(VrPoint p, VrPoint q, const VrRecord* owner) {
    const double cx = owner->carrierX, cy = owner->carrierY;
    double angle = std::fabs(std::atan2(p.y - cy, p.x - cx) - std::atan2(q.y - cy, q.x - cx));
    if (angle > M_PI) angle = 2.0 * M_PI - angle;
    return std::abs(Rnd(angle * owner->radius));
}

VrPoint r2vPointAlongOwner(VrPoint p, VrPoint q, double distance, std::int32_t sense,
                           const VrRecord* owner) {
    if (VrKind(owner) == kVrDesegLine) {
        if (Same(p, q)) return q;
        const double length = Distance(p, q);
        const double step = sense * distance / length;
        return {Rnd(q.x + step * (q.x - p.x)), Rnd(q.y + step * (q.y - p.y))};
    }
    // Angles with y up, so that growing angles run from an arc's start to its end.
    const double cx = owner->carrierX, cy = owner->carrierY, r = owner->radius;
    const double t = std::atan2(cy - q.y, q.x - cx) + sense * distance / r;
    return {Rnd(cx + Rnd(r * std::cos(t))), Rnd(cy - Rnd(r * std::sin(t)))};
}

void r2vMakePieceRecord(VrPoint p, VrPoint q, std::uint8_t style, const VrRecord* owner) {
    if (Same(p, q)) return;
    const std::uint16_t ownerKind = VrKind(owner);
    const bool curved = ownerKind == kVrDesegArc || ownerKind == kVrDesegCircle;
    VrRecord* piece = V_Create_record(curved ? kVrArc : kVrLine);
    piece->x1 = p.x;
    piece->y1 = p.y;
    piece->x2 = q.x;
    piece->y2 = q.y;
    piece->width = owner->width;
    piece->style = style;
    if (curved) {
        piece->carrierX = owner->carrierX;
        piece->carrierY = owner->carrierY;
        piece->radius = owner->radius;
    } else {
        piece->carrierX = (p.x + q.x) / 2;
        piece->carrierY = (p.y + q.y) / 2;
        vrUnitDirection(p.x - q.x, p.y - q.y, &piece->dirX, &piece->dirY);
    }
    V_Insert_record(piece);
}

void r2vSplitLinestyle(R2vMemberTable& table, std::int32_t dash, std::int32_t gap,
                       VrRecord* owner) {
    const std::int32_t spread = Rnd(kDashSpread * dash);
    const std::int32_t hi = dash + spread, lo = dash - spread;
    std::vector<bool> isDash(table.size());
    bool anyLong = false;
    for (std::size_t k = 0; k < table.size(); ++k) {
        anyLong = anyLong || table[k].length > hi;
        isDash[k] = table[k].length >= lo && table[k].length <= hi;
        if (isDash[k]) table[k].runLength = -table[k].runLength;
    }
    if (!anyLong) {
        owner->style = kStyleDashed;
        return;
    }
    const double pattern = dash + gap;
    VrPoint cur = Start(table[0]);
    std::size_t k = 0, first = 0;
    while (true) {
        while (k < table.size() && !isDash[k]) ++k;
        if (k == table.size()) break;
        // The solid piece ends a pattern before the dashes begin.
        VrPoint e = Start(table[k]);
        if (k > first) {
            std::int64_t s = 0;
            for (std::size_t m = k; m > first && (m == k || s < lo); --m)
                s += table[m - 1].length + table[m - 1].gap;
            const double d = std::min<double>(static_cast<double>(s), pattern);
            if (d > 0) e = r2vPointAlongOwner(cur, e, d, -1, owner);
        }
        r2vMakePieceRecord(cur, e, kStyleSolid, owner);
        // The dashed piece runs on past the last dash by up to a pattern of what follows.
        while (k < table.size() && isDash[k]) ++k;
        VrPoint f = End(table[k - 1]);
        std::int64_t s = 0;
        std::size_t j = k;
        for (; j < table.size(); ++j) {
            s += table[j - 1].gap + table[j].length;
            if (s >= lo) break;
        }
        const double d = std::min<double>(static_cast<double>(s), pattern);
        if (d > 0) f = r2vPointAlongOwner(e, f, d, +1, owner);
        r2vMakePieceRecord(e, f, kStyleDashed, owner);
        cur = f;
        k = first = j;
    }
    const VrPoint last = End(table.back());
    if (!Same(cur, last)) r2vMakePieceRecord(cur, last, kStyleSolid, owner);
    owner->style = kStyleNotOutput;
}

}  // namespace zun::r2vtool
