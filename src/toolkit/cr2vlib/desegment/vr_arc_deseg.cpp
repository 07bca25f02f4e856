// Arc desegmentation (see vr_arc_deseg.h).
//
// Every step is judged against the current circle: a candidate must lie within 100 pixels of it,
// carry the chain's angular sweep on past its end (the sweep is the angle from the chain's start
// to its end about the centre, decreasing atan2 in pixel space), and the circle fitted to the
// joint regression sums must have a residual below a tolerance that grows from one pixel for arcs
// of 32 pixels to two pixels for arcs of 720 pixels and more. A step that would not grow the sweep
// by more than a fifth stops the growth, so a chain never wraps past a full turn. Once a side has
// grown, a radial line at its end is dropped again, and a growth whose centre has drifted further
// than the seed's radius is undone. Pixels throughout; widths in fifths of a pixel.
#include "toolkit/cr2vlib/desegment/vr_arc_deseg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <numbers>

#include "toolkit/cr2vlib/desegment/vr_arc_sector.h"
#include "toolkit/cr2vlib/desegment/vr_chain_records.h"
#include "toolkit/cr2vlib/desegment/vr_combine.h"
#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_record_geometry.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr std::int32_t kBoundMargin = 100;  // pixels inside and outside the circle
constexpr float kMinSweepGrowth = 0.8f;
constexpr float kProvisionalSweep = 0.523f;  // about 30 degrees
constexpr std::uint32_t kMaxJointPoints = 32767;
constexpr std::int32_t kScoreScale = 512;
constexpr std::int32_t kLargeCount = 4194303;
constexpr std::int16_t kMinScoreDeviation = 64;
constexpr std::int16_t kStraightDeviation = 256;  // below: a chain that still fits a line
constexpr std::uint16_t kLengthLimit = 32767;
// Work flags that keep a record from seeding an arc chain.
constexpr std::uint16_t kNotArcSeedFlags = member_flags::kLineLater | member_flags::kArcFirst;
constexpr std::int32_t kLineOwnerTable = 10;
constexpr std::int32_t kWindowPoints = 2 * (kVrArcWindowSteps + 1);
// Short lines that may form an arc seed: from 7 to 25 widths long.
constexpr std::int32_t kSeedLineMinWidths = 7;
constexpr std::int32_t kSeedLineMaxWidths = 25;
constexpr std::int32_t kSeedLineWidthSlack = 20;
constexpr std::int32_t kMinSpatialChainWidths = 9;

struct ArcState {
    VrArcFit fit{};
    float sweep = 0;
};
ArcState& State() {
    static ArcState state;
    return state;
}

VrPoint CentreOf(const VrArcFit& f) {
    return VrPoint{f.x, f.y};
}

std::uint32_t PointCount(const VrRecord* r) {
    return r->regres ? r->regres->n : 0;
}

bool IsMember(const VrArcChain* chain, const VrRecord* r) {
    return vrIsChainMember(chain->members, chain->memberCount, r);
}

bool IsClosed(const VrRecord* r) {
    return r->startJunction == r->endJunction;
}

// A mean width of zero counts as one fifth of a pixel.
std::uint16_t MeanWidth(const VrArcChain* chain) {
    return std::max<std::uint16_t>(Get_mean_width(chain->members, chain->memberCount), 1);
}

std::uint32_t SquaredLength(const VrRecord* r) {
    return static_cast<std::uint32_t>(vrDistSq(vrStartPoint(r), vrEndPoint(r)));
}

// The chain record follows the current fit.
void SyncChainCircle(VrArcChain* chain) {
    const VrArcFit& fit = State().fit;
    chain->arc.carrierX = fit.x;
    chain->arc.carrierY = fit.y;
    chain->arc.radius = fit.radius;
}

float ChainSweep(const VrArcChain* chain) {
    return vrAngleBetween(CentreOf(State().fit), vrStartPoint(&chain->arc),
                          vrEndPoint(&chain->arc));
}

void SetCurrentFit(const VrCircleFit& c) {
    State().fit = vrMakeArcFit(c.x, c.y, c.radius);
}

bool IsArcSeed(const VrRecord* s, std::int32_t minAspect) {
    if (!vrIsSeedJunction(s->startJunction) || !vrIsSeedJunction(s->endJunction)) return false;
    if (s->type & kNotArcSeedFlags) return false;
    // A record with all four owner slots taken could not hold the new record as well.
    if (s->owners[kVrOwnerSlots - 1]) return false;
    const std::int32_t width = std::max<std::int32_t>(s->width, 1);
    if (std::int64_t(PointCount(s)) * 6 / width < minAspect) return false;
    return s->radius >= kVrMinSeedRadius;
}

void RemoveMember(VrArcChain* chain, std::int16_t i) {
    std::copy(chain->members + i + 1, chain->members + chain->memberCount, chain->members + i);
    std::copy(chain->forward + i + 1, chain->forward + chain->memberCount, chain->forward + i);
    --chain->memberCount;
}

// The best arc candidate so far, or the one on trial.
struct ArcCandidate {
    VrRecord* record = nullptr;
    std::int32_t score = 0;
    VrRegres joint{};
    VrCircleFit fit{};
    VrPoint nearPoint{};
    VrPoint farPoint{};
};

// How far a point lies off a circle, in whole pixels.
std::int32_t OffCircle(VrPoint f, VrPoint centre, std::int32_t radius) {
    return std::abs(std::int32_t(vrIsqrt(static_cast<std::uint32_t>(vrDistSq(f, centre)))) -
                    radius);
}

// The angular order tests about the centre, at the chain end B.
bool OrderedBefore(std::int32_t side, VrPoint p, VrPoint first, VrPoint second, VrPoint b) {
    if (side == kVrChainStart) return vrSideOfLine(p, first, b) && !vrSideOfLine(p, second, first);
    return vrSideOfLine(p, b, first) && !vrSideOfLine(p, first, second);
}

enum class TrialResult { kRefused, kPassed, kPassedAhead, kTooLong };

TrialResult TryArcCandidate(const VrArcChain* chain, VrRecord* c, std::int32_t side,
                            std::int32_t window, const VrRecord* bJunction, VrPoint b,
                            const VrRecord* widthRecord, const ArcCandidate* best,
                            ArcCandidate* trial) {
    const VrArcFit& fit = State().fit;
    const VrPoint p = CentreOf(fit);
    if (IsMember(chain, c)) return TrialResult::kRefused;
    VrPoint n, f;
    if (!Get_near_and_far_points(&chain->arc, c, side, &n, &f)) return TrialResult::kRefused;
    if (VrKind(c) == kVrLine && double(SquaredLength(c)) > fit.chordLimit)
        return TrialResult::kRefused;
    for (const VrPoint e : {vrStartPoint(c), vrEndPoint(c)}) {
        const double d = vrDistSq(e, p);
        if (d < fit.innerSq || d > fit.outerSq) return TrialResult::kRefused;
    }
    if (!Is_end_at_junction(static_cast<std::int16_t>(window), bJunction, c, n.x, n.y))
        return TrialResult::kRefused;
    const bool closed = IsClosed(&chain->arc);
    if (closed && !IsClosed(c)) return TrialResult::kRefused;
    const bool ordered = best && (window != 0 || closed);
    if (ordered && OrderedBefore(side, p, best->farPoint, n, b)) return TrialResult::kRefused;
    vrRegresAdd(&chain->sums, c->regres, &trial->joint);
    if (trial->joint.n > kMaxJointPoints) return TrialResult::kTooLong;
    const std::int16_t j = vrRegresFitCircle(&trial->joint, fit_flags::kDeviation, &trial->fit);
    if (j < 0) return TrialResult::kRefused;
    if (j >= vrArcTolerance(side, f, chain, trial->fit)) return TrialResult::kRefused;
    const float ratio = float(PointCount(c)) / float(std::max<std::uint32_t>(chain->sums.n, 1));
    if (ratio < 0.5f) {
        const std::int32_t allowed = ratio < 0.1f ? widthRecord->width / 5 : widthRecord->width;
        if (OffCircle(f, p, fit.radius) > allowed) return TrialResult::kRefused;
    }
    // A line must end on the circle the chain would take with it, whatever its share: a chord of
    // the arc does, while a line that runs on along the tangent (the side of a slot or a rounded
    // corner) leaves it, and its pixels would pull the circle off the ink. The joint circle, not
    // the current one: a short seed may have fitted its circle off the ink.
    if (VrKind(c) == kVrLine && OffCircle(f, {trial->fit.x, trial->fit.y}, trial->fit.radius) >
                                    std::max(widthRecord->width / 5, 1))
        return TrialResult::kRefused;
    const std::int32_t count = static_cast<std::int32_t>(trial->joint.n);
    const std::int32_t divisor = std::max(j, kMinScoreDeviation);
    std::int32_t score =
        count > kLargeCount ? count / divisor * kScoreScale : count * kScoreScale / divisor;
    if (vrIsRadialLine(fit, c))
        score = static_cast<std::int32_t>(static_cast<std::uint32_t>(score) >> 2);
    trial->record = c;
    trial->score = score;
    trial->nearPoint = n;
    trial->farPoint = f;
    if (ordered && OrderedBefore(side, p, f, best->nearPoint, b)) return TrialResult::kPassedAhead;
    return TrialResult::kPassed;
}

// An owner arc that ends at the near point on much the same circle already holds this join.
bool OwnerArcLikeFit(const VrRecord* r, VrPoint nearPoint) {
    const VrArcFit& fit = State().fit;
    for (const VrRecord* o : r->owners) {
        if (!o) break;
        if (VrKind(o) != kVrDesegArc && VrKind(o) != kVrDesegCircle) continue;
        if (!vrSamePoint(vrStartPoint(o), nearPoint) && !vrSamePoint(vrEndPoint(o), nearPoint))
            continue;
        const std::int32_t m = std::min(o->radius, fit.radius);
        if (4 * std::abs(o->radius - fit.radius) < m && fit.x - o->carrierX <= m &&
            fit.y - o->carrierY <= m)
            return true;
    }
    return false;
}

// The chain's end at one side taken from a member by its own flag.
void EndFromMember(VrArcChain* chain, bool atStart, const VrRecord* m, bool forward) {
    if (atStart) {
        const bool useStart = forward;
        chain->arc.startJunction = useStart ? m->startJunction : m->endJunction;
        chain->arc.x1 = useStart ? m->x1 : m->x2;
        chain->arc.y1 = useStart ? m->y1 : m->y2;
    } else {
        const bool useEnd = forward;
        chain->arc.endJunction = useEnd ? m->endJunction : m->startJunction;
        chain->arc.x2 = useEnd ? m->x2 : m->x1;
        chain->arc.y2 = useEnd ? m->y2 : m->y1;
    }
}

void Refit(VrArcChain* chain) {
    VrCircleFit c{};
    if (vrRegresFitCircle(&chain->sums, 0, &c) != kVrNoFit) SetCurrentFit(c);
    SyncChainCircle(chain);
    State().sweep = ChainSweep(chain);
}

// Drops a radial line at the end of the side just grown and undoes a growth that drifted.
void BackOff(VrRecord* seed, VrArcChain* chain, bool atStart, std::int16_t countBefore,
             const VrArcFit& saved) {
    const bool sideGrew = chain->memberCount > countBefore;
    if ((atStart || sideGrew) && chain->memberCount > 1) {
        VrRecord* last = chain->members[chain->memberCount - 1];
        if (vrIsRadialLine(State().fit, last)) {
            vrRegresSub(&chain->sums, last->regres, &chain->sums);
            RemoveMember(chain, static_cast<std::int16_t>(chain->memberCount - 1));
            const std::int16_t lastIndex = static_cast<std::int16_t>(chain->memberCount - 1);
            if (!atStart && chain->memberCount <= chain->forwardCount)
                EndFromMember(chain, false, seed, true);
            else
                EndFromMember(chain, atStart, chain->members[lastIndex],
                              chain->forward[lastIndex] != 0);
            Refit(chain);
        }
    }
    if (atStart) chain->forwardCount = chain->memberCount;
    if (!atStart && chain->memberCount <= chain->forwardCount) return;
    if (chain->memberCount <= 1) return;
    const double drift = vrDistSq(CentreOf(saved), CentreOf(State().fit));
    if (drift > double(saved.radiusSq) || (chain->provisional && vrArcNeedsReset(chain))) {
        State().fit = saved;
        vrResetArcChain(seed, chain);
        State().sweep = ChainSweep(chain);
    }
}

enum class SideEnd { kNoContinuation, kSweep, kFull };

SideEnd GrowArcSide(VrArcChain* chain, bool atStart, VrRecord* seed, std::int32_t window) {
    const VrRecord* widthRecord = seed;
    const std::int32_t side = atStart ? kVrChainStart : kVrChainEnd;
    for (;;) {
        VrPoint n, f;
        VrRegres joint;
        VrCircleFit jointFit;
        VrRecord* c =
            vrFindArcContinuation(chain, side, window, widthRecord, &n, &f, &joint, &jointFit);
        if (!c) return SideEnd::kNoContinuation;
        const VrPoint centre = CentreOf(State().fit);
        const float sweep = atStart ? vrAngleBetween(centre, f, vrEndPoint(&chain->arc))
                                    : vrAngleBetween(centre, vrStartPoint(&chain->arc), f);
        if (sweep <= kMinSweepGrowth * State().sweep) return SideEnd::kSweep;
        State().sweep = sweep;
        chain->sums = joint;
        chain->arc.carrierX = jointFit.x;
        chain->arc.carrierY = jointFit.y;
        chain->arc.radius = jointFit.radius;
        chain->members[chain->memberCount] = c;
        chain->forward[chain->memberCount] = vrTakeFarEnd(&chain->arc, c, n, atStart);
        ++chain->memberCount;
        widthRecord = c;
        if (chain->memberCount >= kVrArcChainMembers) return SideEnd::kFull;
        SetCurrentFit(jointFit);
    }
}

// A flat-curve chain is composed when a desegmented line owning the seed spans it, or when it
// takes in a piece nobody owns yet.
bool FlatCurveChainWanted(const VrRecord* seed, const VrArcChain* chain) {
    const VrPoint s = vrStartPoint(&chain->arc), e = vrEndPoint(&chain->arc);
    for (std::int32_t i = 0; i < 3; ++i) {
        const VrRecord* o = seed->owners[i];
        if (!o) break;
        if (VrKind(o) != kVrDesegLine) continue;
        if ((vrSamePoint(vrStartPoint(o), s) && vrSamePoint(vrEndPoint(o), e)) ||
            (vrSamePoint(vrStartPoint(o), e) && vrSamePoint(vrEndPoint(o), s)))
            return true;
    }
    for (std::int16_t i = 0; i < chain->memberCount; ++i)
        if (!chain->members[i]->owners[0]) return true;
    return false;
}

void ComposeArcChain(VrArcChain* chain, std::uint16_t seedKind) {
    vrCreateArcRecord(chain, seedKind, 1);
    for (std::int16_t i = 0; i < chain->memberCount; ++i) {
        Set_arc_member_flags(chain->members[i]);
        chain->members[i]->type |= type_bits::kAbsorbed;
    }
}

// ---- Seed runs of three short lines on one circle ----

bool SeedLineQualifies(const VrRecord* r) {
    const std::int32_t w = std::max<std::int32_t>(r->width / 5, 1);
    const std::int32_t widths = std::int32_t(PointCount(r)) / w;
    return widths >= kSeedLineMinWidths && widths <= kSeedLineMaxWidths;
}

// The qualifying line whose nearer end is nearest to P's end at that side.
VrRecord* FindRunNeighbour(VrRecord* p, bool atStart, const VrRecord* taken) {
    VrPoint window[kWindowPoints + 1];
    std::int32_t count = 0;
    const auto length = static_cast<std::int16_t>(2 * PointCount(p));
    Make_line_end_window(p, atStart ? 1 : 0, window, &count, length);
    Open_locational_read(nullptr, window, count, 1, 0, nullptr);
    const VrPoint end = atStart ? vrStartPoint(p) : vrEndPoint(p);
    const std::int32_t slack = std::max<std::int32_t>(p->width / 2, kSeedLineWidthSlack);
    VrRecord* found = nullptr;
    double bestSq = 0;
    while (VrRecord* r = Next_locational_read()) {
        if (r == p || r == taken || VrKind(r) != kVrLine || r->owners[0]) continue;
        if (!SeedLineQualifies(r) || std::abs(std::int32_t(r->width) - p->width) > slack) continue;
        const double d = vrDistSqToNearerEnd(end, r);
        if (!found || d < bestSq) found = r, bestSq = d;
    }
    Close_locational_read();
    return found;
}

VrPoint FartherEnd(const VrRecord* r, VrPoint from) {
    return vrDistSq(vrEndPoint(r), from) > vrDistSq(vrStartPoint(r), from) ? vrEndPoint(r)
                                                                           : vrStartPoint(r);
}

bool OnCircle(const VrRecord* r, VrPoint c, std::int32_t radius, std::int32_t t) {
    const double limit = double(t) * t;
    for (const VrPoint q : {vrStartPoint(r), VrPoint{r->carrierX, r->carrierY}, vrEndPoint(r)})
        if (vrDistSqToCircle(q, c, radius) > limit) return false;
    return double(SquaredLength(r)) <= 64.0 * radius - 256;
}

void GrowFromLineRun(VrRecord* a, VrRecord* p, VrRecord* c, std::int32_t window) {
    const VrPoint aFar = FartherEnd(a, vrStartPoint(p));
    const VrPoint cFar = FartherEnd(c, vrEndPoint(p));
    VrPoint centre;
    std::int32_t radius = 0;
    if (!vrCircleThrough3Points(aFar, VrPoint{p->carrierX, p->carrierY}, cFar, &centre, &radius))
        return;
    const std::int32_t t = (a->width + 5) / 10;
    for (const VrRecord* r : {a, p, c})
        if (!OnCircle(r, centre, radius, t)) return;
    State().fit = vrMakeArcFit(centre.x, centre.y, radius);
    // The run as a seed of its own; it lives on this frame only and is never inserted.
    VrRegres sums;
    vrRegresAdd(a->regres, p->regres, &sums);
    vrRegresAdd(&sums, c->regres, &sums);
    VrRecord seed{};
    const bool aFarIsStart = vrSamePoint(aFar, vrStartPoint(a));
    const bool cFarIsStart = vrSamePoint(cFar, vrStartPoint(c));
    seed.startJunction = aFarIsStart ? a->startJunction : a->endJunction;
    seed.endJunction = cFarIsStart ? c->startJunction : c->endJunction;
    const std::uint16_t kind =
        seed.startJunction == seed.endJunction ? kVrDesegCircle : kVrDesegArc;
    seed.type = static_cast<std::uint16_t>(kind << type_bits::kKindShift);
    seed.width = p->width;
    seed.x1 = aFar.x, seed.y1 = aFar.y, seed.x2 = cFar.x, seed.y2 = cFar.y;
    seed.carrierX = centre.x, seed.carrierY = centre.y, seed.radius = radius;
    seed.regres = &sums;
    seed.length = static_cast<std::uint16_t>(std::min<std::uint32_t>(sums.n, kLengthLimit));
    VrArcChain chain;
    vrResetArcChain(&seed, &chain);
    // Members run against chain order until the start side is reversed: C, P, A.
    const bool pForward = vrDistSq(vrStartPoint(p), aFar) < vrDistSq(vrEndPoint(p), aFar);
    chain.members[0] = c, chain.forward[0] = cFarIsStart ? 0 : 1;
    chain.members[1] = p, chain.forward[1] = pForward ? 1 : 0;
    chain.members[2] = a, chain.forward[2] = aFarIsStart ? 1 : 0;
    chain.memberCount = 3;
    chain.forwardCount = 3;
    vrGrowArcChain(&seed, &chain, window);
    // A growth undone for drift leaves the run's own seed in the chain; that record lives on this
    // frame only and must not be composed, combined or referred to.
    if (chain.memberCount <= 1 || IsMember(&chain, &seed)) return;
    if (std::int32_t(chain.sums.n) * 5 / MeanWidth(&chain) <= kMinSpatialChainWidths) return;
    vrDropLineChainsInArc(&chain);
    Reverse_rec_list(chain.members, chain.forward, chain.forwardCount);
    if (window != 0) vrCombineArcMembers(&chain);
    if (chain.memberCount > 1) ComposeArcChain(&chain, kVrArc);
}

}  // namespace

VrArcFit vrMakeArcFit(std::int32_t x, std::int32_t y, std::int32_t radius) {
    VrArcFit f;
    f.x = x;
    f.y = y;
    f.radius = radius;
    const std::int64_t sq = std::int64_t(radius) * radius;
    f.radiusSq = static_cast<std::int32_t>(std::min<std::int64_t>(sq, INT32_MAX));
    f.outerSq = (double(radius) + kBoundMargin) * (double(radius) + kBoundMargin);
    f.innerSq = radius <= kBoundMargin
                    ? 0
                    : (double(radius) - kBoundMargin) * (double(radius) - kBoundMargin);
    f.chordLimit = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(64 * std::int64_t(radius) - 256, INT32_MIN, INT32_MAX));
    return f;
}

VrArcFit& vrCurrentArcFit() {
    return State().fit;
}

float& vrCurrentSweep() {
    return State().sweep;
}

std::int32_t vrArcTolerance(std::int32_t side, VrPoint farPoint, const VrArcChain* chain,
                            const VrCircleFit& fit) {
    const VrPoint c{fit.x, fit.y};
    const float s = side == kVrChainStart ? vrAngleBetween(c, farPoint, vrEndPoint(&chain->arc))
                                          : vrAngleBetween(c, vrStartPoint(&chain->arc), farPoint);
    const float a = float(fit.radius) * s;
    if (a >= 720) return 512;
    if (a <= 32) return 256;
    const float pi = std::numbers::pi_v<float>;
    const std::int32_t base = s <= pi ? 256 : 256 + static_cast<std::int32_t>((s - pi) * 50.92958f);
    return base + static_cast<std::int32_t>((a - 32) / 688 * float(512 - base));
}

std::int32_t vrArcRadiusChangeOk(std::int32_t e, std::uint32_t c, std::int32_t f, std::uint32_t n,
                                 std::uint16_t w) {
    const auto g = static_cast<std::int16_t>(std::abs(e - f));
    const std::int32_t wp = w / 5;
    // A width below one pixel cannot take the first test.
    if (wp > 0 && e / wp <= 5 && g < wp) return 1;
    if (g == 1) return 1;
    if (e != 0 && c != 0 && 0.4f * float(std::int64_t(n) - c) / float(c) >= float(g / e)) return 1;
    return 0;
}

std::int32_t vrArcNeedsReset(const VrArcChain* chain) {
    if (chain->memberCount <= 2) return 1;
    const VrRecord* first = chain->members[0];
    VrRegres reduced;
    vrRegresSub(&chain->sums, first->regres, &reduced);
    VrCircleFit fit{};
    vrRegresFitCircle(&reduced, 0, &fit);
    const std::int32_t a = fit.radius, b = State().fit.radius;
    const std::int32_t wp = first->width / 5;
    const std::int32_t d = std::abs(a - b);
    const std::uint32_t e = reduced.n;
    if (wp > 0 && a / wp <= 5 && d < wp) return 0;
    if (d == 1) return 0;
    if (a != 0 && e != 0 &&
        0.4f * float(std::int64_t(chain->sums.n) - e) / float(e) >= float(d / a))
        return 0;
    return 1;
}

std::int32_t vrIsRadialLine(const VrArcFit& fit, const VrRecord* r) {
    if (VrKind(r) != kVrLine && VrKind(r) != kVrFlatCurve) return 0;
    const VrPoint c = CentreOf(fit);
    const auto rs = std::int32_t(vrIsqrt(static_cast<std::uint32_t>(vrDistSq(vrStartPoint(r), c))));
    const auto re = std::int32_t(vrIsqrt(static_cast<std::uint32_t>(vrDistSq(vrEndPoint(r), c))));
    const std::int32_t g = std::abs(rs - re);
    return g != 1 && double(g) >= 0.8 * vrIsqrt(SquaredLength(r)) ? 1 : 0;
}

void vrResetArcChain(VrRecord* seed, VrArcChain* chain) {
    VrRecord& arc = chain->arc;
    arc = VrRecord{};
    arc.type = static_cast<std::uint16_t>(kVrArc << type_bits::kKindShift);
    arc.width = seed->width;
    arc.length = seed->length;
    arc.startJunction = seed->startJunction;
    arc.endJunction = seed->endJunction;
    arc.x1 = seed->x1, arc.y1 = seed->y1, arc.x2 = seed->x2, arc.y2 = seed->y2;
    arc.carrierX = seed->carrierX, arc.carrierY = seed->carrierY, arc.radius = seed->radius;
    chain->sums = seed->regres ? *seed->regres : VrRegres{};
    arc.regres = &chain->sums;
    chain->members[0] = seed;
    chain->forward[0] = 1;
    chain->memberCount = 1;
    chain->forwardCount = 1;
    chain->provisional = 0;
}

VrRecord* vrFindArcContinuation(VrArcChain* chain, std::int32_t side, std::int32_t windowLength,
                                const VrRecord* widthRecord, VrPoint* nearPoint, VrPoint* farPoint,
                                VrRegres* joint, VrCircleFit* jointFit) {
    const bool atStart = side == kVrChainStart;
    const VrPoint b = atStart ? vrStartPoint(&chain->arc) : vrEndPoint(&chain->arc);
    VrRecord* bJunction = atStart ? chain->arc.startJunction : chain->arc.endJunction;
    SyncChainCircle(chain);
    if (windowLength != 0) {
        const std::int32_t radius = State().fit.radius;
        const std::int32_t l = radius < windowLength ? radius * 3 / 2 : windowLength;
        VrPoint window[kWindowPoints + 1];
        std::int32_t count = 0;
        Make_arc_end_window(&chain->arc, side, window, &count, l);
        Open_locational_read(nullptr, window, count, 1, 1, nullptr);
    } else {
        if (!bJunction) return nullptr;
        Open_locational_read(bJunction, nullptr, 0, 1, 1, nullptr);
    }
    ArcCandidate candidates[2];
    ArcCandidate* best = nullptr;
    ArcCandidate* trial = &candidates[0];
    while (VrRecord* c = Next_locational_read()) {
        const TrialResult result =
            TryArcCandidate(chain, c, side, windowLength, bJunction, b, widthRecord, best, trial);
        if (result == TrialResult::kTooLong) {
            Close_locational_read();
            return nullptr;
        }
        if (result == TrialResult::kRefused) continue;
        if (!best || result == TrialResult::kPassedAhead || trial->score > best->score) {
            ArcCandidate* former = best ? best : &candidates[1];
            best = trial;
            trial = former;
        }
    }
    Close_locational_read();
    if (!best) return nullptr;
    VrRecord* r = best->record;
    if (r->owners[kVrOwnerSlots - 1]) return nullptr;
    if (OwnerArcLikeFit(r, best->nearPoint)) return nullptr;
    if (!vrArcRadiusChangeOk(State().fit.radius, chain->sums.n, best->fit.radius, best->joint.n,
                             r->width)) {
        if (chain->memberCount < 3 && State().sweep <= kProvisionalSweep)
            chain->provisional = 1;
        else
            return nullptr;
    }
    *nearPoint = best->nearPoint;
    *farPoint = best->farPoint;
    *joint = best->joint;
    *jointFit = best->fit;
    return r;
}

void vrGrowArcChain(VrRecord* seed, VrArcChain* chain, std::int32_t windowLength) {
    const VrArcFit saved = State().fit;
    SyncChainCircle(chain);
    State().sweep = ChainSweep(chain);
    const std::int16_t before = chain->memberCount;
    const SideEnd startEnd = GrowArcSide(chain, true, seed, windowLength);
    BackOff(seed, chain, true, before, saved);
    if (startEnd != SideEnd::kNoContinuation) return;
    const std::int16_t beforeEnd = chain->memberCount;
    if (chain->memberCount < kVrArcChainMembers) GrowArcSide(chain, false, seed, windowLength);
    BackOff(seed, chain, false, beforeEnd, saved);
}

void vrDropLineChainsInArc(VrArcChain* chain) {
    struct Collected {
        VrRecord* owner;
        std::uint32_t sum;
    };
    const double chordLimit = 2.0 * State().fit.chordLimit;
    Collected table[kLineOwnerTable];
    std::int32_t used = 0;
    auto process = [&] {
        for (std::int32_t k = 0; k < used; ++k) {
            VrRecord* o = table[k].owner;
            if (table[k].sum != PointCount(o)) continue;
            for (std::int16_t i = 0; i < chain->memberCount; ++i)
                V_Remove_owner(chain->members[i], o);
            V_Delete_record(o);
        }
        used = 0;
    };
    for (std::int16_t i = 0; i < chain->memberCount; ++i) {
        VrRecord* m = chain->members[i];
        for (std::int32_t s = 0; s < kVrOwnerSlots && m->owners[s]; ++s) {
            VrRecord* o = m->owners[s];
            if (VrKind(o) != kVrDesegLine || double(SquaredLength(o)) > chordLimit) continue;
            Collected* hit =
                std::find_if(table, table + used, [&](const Collected& c) { return c.owner == o; });
            if (hit != table + used) {
                hit->sum += PointCount(m);
                continue;
            }
            if (used == kLineOwnerTable) {
                // The table is full: settle it and look at this member again.
                process();
                --i;
                break;
            }
            table[used++] = Collected{o, PointCount(m)};
        }
    }
    process();
}

void vrCombineArcMembers(VrArcChain* chain) {
    while (chain->memberCount > 1) {
        const std::int16_t last = static_cast<std::int16_t>(chain->memberCount - 1);
        VrRecord* j = nullptr;
        if (!Get_end_junction(chain->members[last], chain->forward[last], chain->members[0],
                              chain->forward[0], &j) ||
            !j)
            break;
        if (!Combine_recs(chain->members[0], chain->members[last], j, kVrCombineArc,
                          &chain->forward[0]))
            break;
        RemoveMember(chain, last);
    }
    std::int16_t i = 1;
    while (i < chain->memberCount) {
        VrRecord* j = nullptr;
        if (Get_end_junction(chain->members[i - 1], chain->forward[i - 1], chain->members[i],
                             chain->forward[i], &j) &&
            j &&
            Combine_recs(chain->members[i - 1], chain->members[i], j, kVrCombineArc,
                         &chain->forward[i - 1])) {
            RemoveMember(chain, i);
            continue;
        }
        ++i;
    }
    if (chain->memberCount == 1) {
        VrRecord* only = chain->members[0];
        if (only->endJunction == only->startJunction) V_Change_record_kind(only, kVrCircle);
        return;
    }
    const std::int16_t last = static_cast<std::int16_t>(chain->memberCount - 1);
    EndFromMember(chain, true, chain->members[0], chain->forward[0] != 0);
    EndFromMember(chain, false, chain->members[last], chain->forward[last] != 0);
}

VrRecord* vrCreateArcRecord(VrArcChain* chain, std::uint16_t seedKind, std::int32_t insert) {
    std::uint16_t kind = kVrDesegArc;
    if (chain->arc.startJunction == chain->arc.endJunction) {
        kind = kVrDesegCircle;
    } else if (seedKind == kVrFlatCurve) {
        VrLineFit line{};
        const std::int16_t code = vrRegresDirection(&chain->sums, fit_flags::kDeviation, &line);
        if (code >= 0 && code < kStraightDeviation) kind = kVrDesegFlatCurve;
    }
    VrRecord* r = V_Create_record(kind);
    const VrArcFit& fit = State().fit;
    r->width = Get_mean_width(chain->members, chain->memberCount);
    r->length = static_cast<std::uint16_t>(std::min<std::uint32_t>(chain->sums.n, kLengthLimit));
    r->startJunction = chain->arc.startJunction;
    r->endJunction = chain->arc.endJunction;
    r->x1 = chain->arc.x1, r->y1 = chain->arc.y1, r->x2 = chain->arc.x2, r->y2 = chain->arc.y2;
    r->carrierX = fit.x, r->carrierY = fit.y, r->radius = fit.radius;
    r->regres = V_Create_regres();
    *r->regres = chain->sums;
    if (insert) {
        V_Insert_record(r);
        for (std::int16_t i = 0; i < chain->memberCount; ++i) vrAppendOwner(chain->members[i], r);
    }
    return r;
}

void vrTopoDesegArcs(std::uint16_t kind, VrKindMask readMask, std::int32_t windowLength,
                     std::int32_t minChainWidths, std::int32_t minSeedAspect) {
    Set_locational_kind_mask(readMask);
    VrArcChain chain;
    V_Open_scan(static_cast<VrKindMask>(1u << kind), 0);
    while (VrRecord* seed = V_Next_record()) {
        if (!IsArcSeed(seed, minSeedAspect)) continue;
        State().fit = vrMakeArcFit(seed->carrierX, seed->carrierY, seed->radius);
        vrResetArcChain(seed, &chain);
        vrGrowArcChain(seed, &chain, windowLength);
        if (chain.memberCount < 2) continue;
        if (kind == kVrFlatCurve && !FlatCurveChainWanted(seed, &chain)) continue;
        if (std::int32_t(chain.sums.n) * 5 / MeanWidth(&chain) < minChainWidths) continue;
        vrDropLineChainsInArc(&chain);
        Reverse_rec_list(chain.members, chain.forward, chain.forwardCount);
        if (windowLength != 0) vrCombineArcMembers(&chain);
        if (chain.memberCount > 1) ComposeArcChain(&chain, kind);
    }
    V_Close_scan();
    if (windowLength != 0) Remove_absorbed_recs(readMask);
}

void vrSpatialDesegArcs(std::int32_t windowLength) {
    Set_locational_kind_mask(kind_mask::kLines);
    V_Open_scan(kind_mask::kLines, 1);
    while (VrRecord* p = V_Next_record()) {
        if (!SeedLineQualifies(p)) continue;
        VrRecord* a = FindRunNeighbour(p, true, nullptr);
        if (!a) continue;
        VrRecord* c = FindRunNeighbour(p, false, a);
        if (!c) continue;
        const VrPoint ps = vrStartPoint(p);
        const double cross =
            double(ps.x - a->x1) * (c->y1 - ps.y) - double(ps.y - a->y1) * (c->x1 - ps.x);
        if (cross < 0) std::swap(a, c);
        GrowFromLineRun(a, p, c, windowLength);
    }
    V_Close_scan();
}

}  // namespace zun::cr2vlib
