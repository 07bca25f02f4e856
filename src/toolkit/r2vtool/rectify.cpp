// Rectify: lines turned to the preferred directions of the caller's angle list, optionally moved
// onto a grid of parallel lines or recognised as hatching.
//
// The angle list holds pairs of vertices: a grid origin (pixels; an x below 0 asks for hatch
// detection) and (angle, spacing) - the direction in radians counter-clockwise with y up and the
// spacing of the grid lines in pixels (0: none). A line turns to the pair whose direction is
// nearest, measured by how far its fitted points would move: sin(angle difference) x point count
// must stay within the tolerance (pixels) and the difference below about 7 degrees. Coordinates
// are extended (1/1024 pixel); directions are 16-bit unit vectors of length 32767 in picture
// space (rows down), so the direction of angle a is (cos a, -sin a).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_record_geometry.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/rast/rast_convert.h"
#include "toolkit/r2vtool/postprocess.h"

namespace zun::r2vtool {
namespace {

using namespace zun::cr2vlib;
namespace kx = zun::kestrix;

constexpr std::int32_t kMaxAngleVertices = 64;
constexpr double kMaxRectifyAngle = 0.125;  // radians
constexpr std::uint16_t kFixedCarrier = 0x0080;
constexpr std::int32_t kUnit = 32767;
constexpr double kExtendedUnit = 1024.0;
constexpr std::int32_t kHatchMinTolerance = 10;
constexpr std::uint8_t kHatchPaired = 2;
constexpr std::uint8_t kStyleNotOutput = 255;
constexpr std::size_t kHistogramSlots = 30;

struct HistogramSlot {
    std::int32_t value;
    std::int32_t count;
};

struct RectifyState {
    std::array<HistogramSlot, kHistogramSlots> histogram{};
};

RectifyState& State() {
    static RectifyState state;
    return state;
}

// One preferred direction of the angle list.
struct AnglePair {
    double originX, originY;  // pixels
    double angle;             // radians, y up
    double spacing;           // pixels, 0 none
    std::int16_t dirX, dirY;
};

struct HatchEntry {
    VrRecord* record;
    std::size_t pair;
};

std::vector<AnglePair> ReadAnglePairs(const gPolygon* info) {
    std::vector<AnglePair> pairs;
    if (!info || !info->vertlst || info->vertcnt <= 0) return pairs;
    const std::int32_t n = std::min(info->vertcnt, kMaxAngleVertices);
    for (std::int32_t j = 0; 2 * j + 1 < n; ++j) {
        AnglePair p{};
        p.originX = info->vertlst[2 * j].x;
        p.originY = info->vertlst[2 * j].y;
        p.angle = info->vertlst[2 * j + 1].x;
        p.spacing = info->vertlst[2 * j + 1].y;
        vrUnitDirection(kx::TruncToInt(kUnit * std::cos(-p.angle)),
                        kx::TruncToInt(kUnit * std::sin(-p.angle)), &p.dirX, &p.dirY);
        pairs.push_back(p);
    }
    return pairs;
}

double DistanceToLine(const VrRecord* from, const VrRecord* line) {
    return std::sqrt(vrDistSqToLine({from->carrierX, from->carrierY},
                                    {line->carrierX, line->carrierY}, line->dirX, line->dirY));
}

// The angle between two undirected lines, in [0, pi/2].
double UndirectedAngle(double a, double b) {
    double delta = std::fmod(std::fabs(a - b), M_PI);
    if (delta > M_PI / 2) delta = M_PI - delta;
    return delta;
}

// The pair the line turns to, or -1.
std::int32_t NearestPair(const VrRecord* line, const std::vector<AnglePair>& pairs, double limit) {
    const double alpha = std::atan2(static_cast<double>(line->dirY), line->dirX);
    const auto points = static_cast<double>(line->regres->n);
    std::int32_t best = -1;
    std::int32_t bestDeviation = 0;
    for (std::size_t j = 0; j < pairs.size(); ++j) {
        const double delta = UndirectedAngle(-pairs[j].angle, alpha);
        const std::int32_t deviation = std::abs(kx::TruncToInt(std::sin(delta) * points));
        if (deviation > limit || delta >= kMaxRectifyAngle) continue;
        if (best < 0 || deviation < bestDeviation) {
            best = static_cast<std::int32_t>(j);
            bestDeviation = deviation;
        }
    }
    return best;
}

// Pairs lines of one direction whose distance is the spacing (measured from the lines themselves
// when the pair gives none): both become hatch lines.
void r2vMarkHatchLines(std::vector<HatchEntry>& list, std::vector<AnglePair>& pairs,
                       std::int32_t useWidth, double tolerance) {
    for (std::size_t e = 0; e < list.size(); ++e) {
        VrRecord* r = list[e].record;
        const std::size_t j = list[e].pair;
        if (r->hatch == kHatchPaired) continue;
        double spacing = pairs[j].spacing * kExtendedUnit;
        const double recordTolerance =
            useWidth ? r->width / 5 : std::max<double>(kHatchMinTolerance, tolerance);
        const double limit = std::min<double>(r->regres->n / 3, recordTolerance) * kExtendedUnit;
        if (spacing == 0.0) {
            r2vSpacingHistogramAdd(0, 0);
            const VrRecord* previous = r;
            for (std::size_t f = e + 1; f < list.size(); ++f) {
                VrRecord* other = list[f].record;
                if (list[f].pair != j || other->hatch >= kHatchPaired) continue;
                if (!vrLinesOverlap(previous, other)) continue;
                r2vSpacingHistogramAdd(kx::TruncToInt(DistanceToLine(previous, other)),
                                       kx::TruncToInt(limit));
                previous = other;
            }
            spacing = r2vSpacingHistogramPeak();
            pairs[j].spacing = spacing / kExtendedUnit;
        }
        for (std::size_t f = e + 1; f < list.size() && r->hatch < kHatchPaired; ++f) {
            VrRecord* other = list[f].record;
            if (list[f].pair != j || other->hatch >= kHatchPaired) continue;
            if (vrLinesOverlap(r, other) && std::fabs(DistanceToLine(r, other) - spacing) < limit) {
                ++r->hatch;
                ++other->hatch;
            }
        }
    }
}

}  // namespace

void r2vRectify(double orthoTolerance, std::int32_t orthoUseWidth, double gridTolerance,
                std::int32_t gridUseWidth, const gPolygon* rectifyInfo, std::int32_t hatchFlag) {
    std::vector<AnglePair> pairs = ReadAnglePairs(rectifyInfo);
    std::vector<HatchEntry> hatches;
    V_Open_scan(kind_mask::kAllLines, 0);
    for (VrRecord* line = V_Next_record(); line; line = V_Next_record()) {
        if (line->owners[0] || !line->regres || line->style == kStyleNotOutput) continue;
        const double tolerance = orthoUseWidth ? line->width / 5 : std::trunc(orthoTolerance);
        const double limit = std::min<double>(tolerance, line->regres->n / 3);
        const std::int32_t j = NearestPair(line, pairs, limit);
        if (j < 0) continue;
        const AnglePair& pair = pairs[static_cast<std::size_t>(j)];
        line->dirX = pair.dirX;
        line->dirY = pair.dirY;
        line->type |= kFixedCarrier;
        if (hatchFlag != 0 && pair.originX < 0) {
            hatches.push_back({line, static_cast<std::size_t>(j)});
        } else if (pair.spacing > 0) {
            r2vSnapLineToGrid(line, pair.spacing * kExtendedUnit, gridTolerance, gridUseWidth,
                              kx::RoundAwayToInt(pair.originX * kExtendedUnit),
                              kx::RoundAwayToInt(pair.originY * kExtendedUnit), pair.dirX,
                              pair.dirY);
        }
    }
    V_Close_scan();
    if (hatchFlag != 0) r2vMarkHatchLines(hatches, pairs, gridUseWidth, gridTolerance);
}

std::int32_t r2vSnapLineToGrid(VrRecord* line, double spacing, double gridTolerance,
                               std::int32_t gridUseWidth, std::int32_t originX,
                               std::int32_t originY, std::int16_t dirX, std::int16_t dirY) {
    const double tolerance = gridUseWidth ? line->width / 5 : gridTolerance;
    const double reach = std::min<double>(line->regres->n / 3, tolerance) * kExtendedUnit;
    const VrPoint origin{originX, originY};
    const double h =
        std::sqrt(vrDistSqToLine({line->carrierX, line->carrierY}, origin, dirX, dirY));
    double m = std::trunc(h / spacing);
    const double rest = std::fabs(h - m * spacing);
    if (reach > rest) {
    } else if (reach > spacing - rest) {
        m += 1;
    } else {
        return 0;
    }
    double offsetX = -kx::RoundAwayToInt(m * spacing * line->dirY / kUnit);
    double offsetY = kx::RoundAwayToInt(m * spacing * line->dirX / kUnit);
    if (vrSideOfLine({line->carrierX, line->carrierY}, {originX - dirX, originY - dirY},
                     {originX + dirX, originY + dirY}) == 1) {
        offsetX = -offsetX;
        offsetY = -offsetY;
    }
    line->carrierX = originX + static_cast<std::int32_t>(offsetX);
    line->carrierY = originY + static_cast<std::int32_t>(offsetY);
    return 1;
}

std::int32_t r2vSpacingHistogramAdd(std::int32_t value, std::int32_t tolerance) {
    auto& histogram = State().histogram;
    if (value == 0) {
        histogram.fill({0, 0});
        return 1;
    }
    for (HistogramSlot& slot : histogram) {
        if (slot.value == 0) {
            slot = {value, 1};
            return 1;
        }
        if (std::abs(value - slot.value) <= tolerance) {
            ++slot.count;
            return 1;
        }
    }
    return 0;
}

std::int32_t r2vSpacingHistogramPeak() {
    const HistogramSlot* peak = nullptr;
    for (const HistogramSlot& slot : State().histogram) {
        if (slot.value == 0) break;
        if (!peak || slot.count > peak->count) peak = &slot;
    }
    return peak ? peak->value : 0;
}

}  // namespace zun::r2vtool
