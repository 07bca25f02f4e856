// Line desegmentation (see vr_line_deseg.h).
//
// A chain starts as its seed and grows at its start side, then at its end side, one record at a
// time. At each step every record the locational read offers at that end is tried: it must lie
// beyond the chain end along the chain's dominant axis and near the chain's line, be attached to
// the end's junction (in topological mode), and the principal-axis fit of the chain's regression
// sums and its own must stay within the deviation limit (the root mean square distance in 1/256
// pixel) and keep the chain's direction, more strictly the longer the chain is compared with the
// candidate. Of those, the longest with the best fit wins. A long chain that a candidate follows
// within one width is rescued when the joint fit only just misses the limit. Pixels throughout;
// widths are fifths of a pixel.
#include "toolkit/cr2vlib/desegment/vr_line_deseg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/cr2vlib/desegment/vr_chain_records.h"
#include "toolkit/cr2vlib/desegment/vr_combine.h"
#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr double kMaxOffLineSq = 2500;  // a candidate's far end within 50 pixels of the chain line
constexpr std::int16_t kRescueDeviation = 800;
constexpr std::int16_t kRescuedLaterDeviation = 255;
constexpr std::int32_t kRescueMinWidths = 20;
constexpr std::int16_t kMinScoreDeviation = 64;
constexpr std::uint32_t kLargeSquaredLength = 0x800000;
constexpr std::int32_t kCarrierCheckSpan = 11;  // span ratios from here on check the far end
constexpr std::int32_t kMaxOwnersOfCandidate = 3;
constexpr std::uint16_t kLengthLimit = 32767;
constexpr std::int16_t kFullUnit = 32767;
constexpr std::int32_t kWindowPoints = 8;

struct DesegState {
    std::int16_t deviationLimit = kVrDefaultDesegDeviation;
};
DesegState& State() {
    static DesegState state;
    return state;
}

// The best candidate so far, or the one on trial.
struct Candidate {
    VrRecord* record = nullptr;
    std::uint32_t score = 0;
    VrRegres joint{};
    VrLineFit fit{};
    double nearSq = 0;
    double farSq = 0;
    VrPoint nearPoint{};
};

bool IsMember(const VrDesegChain* chain, const VrRecord* r) {
    return vrIsChainMember(chain->members, chain->memberCount, r);
}

std::int32_t Manhattan(VrPoint a, VrPoint b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y);
}

// The mean member width in whole pixels, at least one.
std::int32_t MeanWidthPixels(const VrDesegChain* chain) {
    return std::max<std::int32_t>(Get_mean_width(chain->members, chain->memberCount) / 5, 1);
}

// A mean width of zero counts as one fifth of a pixel.
std::uint16_t MeanWidth(const VrDesegChain* chain) {
    return std::max<std::uint16_t>(Get_mean_width(chain->members, chain->memberCount), 1);
}

bool WithinOfLine(VrPoint p, VrPoint a, std::int32_t dx, std::int32_t dy, std::int32_t d) {
    return static_cast<std::int64_t>(vrDistSqToLine(p, a, dx, dy)) <= std::int64_t(d) * d;
}

// The far end's foot on the chain line lies strictly beyond B, away from O.
bool BeyondChainEnd(VrPoint b, VrPoint o, VrPoint f) {
    if (vrSamePoint(b, o)) return false;
    std::uint16_t fx, fy;
    Project_point_on_line(static_cast<std::uint16_t>(f.x), static_cast<std::uint16_t>(f.y),
                          static_cast<std::uint16_t>(b.x), static_cast<std::uint16_t>(b.y),
                          static_cast<std::uint16_t>(o.x), static_cast<std::uint16_t>(o.y), &fx,
                          &fy);
    if (std::abs(o.x - b.x) > std::abs(o.y - b.y)) return b.x > o.x ? fx > b.x : fx < b.x;
    return b.y > o.y ? fy > b.y : fy < b.y;
}

// The joint fit only just misses the limit, but the candidate follows a long chain closely.
bool Rescued(const VrDesegChain* chain, const VrRecord* c, const VrLineFit& joint) {
    const std::int32_t w = MeanWidthPixels(chain);
    if (std::int32_t(chain->sums.n) / w <= kRescueMinWidths) return false;
    const VrPoint carrier{chain->line.carrierX, chain->line.carrierY};
    if (!WithinOfLine(vrStartPoint(c), carrier, chain->line.dirX, chain->line.dirY, w) ||
        !WithinOfLine(vrEndPoint(c), carrier, chain->line.dirX, chain->line.dirY, w))
        return false;
    return vrRecordNearFit(joint, w, c) && vrRecordNearFit(joint, w, &chain->line);
}

std::uint32_t Score(const VrRecord* c, std::int16_t limit, std::int16_t j) {
    const std::int64_t dx = c->x2 - c->x1, dy = c->y2 - c->y1;
    const auto squared = static_cast<std::uint32_t>(dx * dx + dy * dy);
    const std::uint32_t divisor = static_cast<std::uint32_t>(std::max(j, kMinScoreDeviation));
    const auto l = static_cast<std::uint32_t>(std::max<std::int16_t>(limit, 0));
    if (squared > kLargeSquaredLength) return squared / divisor * l;
    return squared * l / divisor;
}

// Tries one candidate; true when it passes all tests, with `trial` filled.
bool TryCandidate(const VrDesegChain* chain, VrRecord* c, VrPoint b, const VrRecord* bJunction,
                  VrPoint o, std::int32_t window, const VrRecord* widthRecord,
                  const Candidate* best, Candidate* trial) {
    if (IsMember(chain, c)) return false;
    const VrPoint s = vrStartPoint(c), t = vrEndPoint(c);
    const bool endNearer = vrDistSq(t, b) < vrDistSq(s, b);
    const VrPoint n = endNearer ? t : s, f = endNearer ? s : t;
    if (!BeyondChainEnd(b, o, f)) return false;
    if (vrDistSqToSegmentLine(f, b, o) >= kMaxOffLineSq) return false;
    if (!Is_end_at_junction(static_cast<std::int16_t>(window), bJunction, c, n.x, n.y))
        return false;
    trial->nearSq = vrDistSq(n, b);
    trial->farSq = vrDistSq(f, b);
    if (best && !(trial->nearSq < best->farSq)) return false;
    vrRegresAdd(&chain->sums, c->regres, &trial->joint);
    std::int16_t j = vrRegresDirection(&trial->joint, fit_flags::kDeviation, &trial->fit);
    const std::int16_t limit = vrDesegDeviationLimit();
    if (j > limit && j < kRescueDeviation && Rescued(chain, c, trial->fit))
        j = best ? kRescuedLaterDeviation : limit;
    const std::int32_t span = Manhattan(n, f);
    if (span == 0 || j < 0) return false;
    if (best ? j >= limit : j > limit) return false;
    const std::int32_t p = Manhattan(o, f) / span;
    if (!vrDirectionsAgree(chain->line.dirX, chain->line.dirY, trial->fit.dx, trial->fit.dy, p))
        return false;
    if (p >= kCarrierCheckSpan) {
        const double off = vrDistSqToLine(f, VrPoint{chain->line.carrierX, chain->line.carrierY},
                                          chain->line.dirX, chain->line.dirY);
        if (std::int32_t(vrIsqrt(static_cast<std::uint32_t>(off))) > widthRecord->width / 5)
            return false;
    }
    trial->record = c;
    trial->score = Score(c, limit, j);
    trial->nearPoint = n;
    return true;
}

bool OwnerEndsAt(const VrRecord* r, VrPoint p) {
    for (const VrRecord* o : r->owners) {
        if (!o) break;
        if (vrSamePoint(vrStartPoint(o), p) || vrSamePoint(vrEndPoint(o), p)) return true;
    }
    return false;
}

bool SimpleJunction(const VrRecord* j) {
    if (!j) return false;
    if (VrKind(j) == kVrNode) return true;
    return VrKind(j) == kVrBlob && j->refCount == 2;
}

bool IsSeed(const VrRecord* s, std::int32_t minAspect) {
    if (!vrIsSeedJunction(s->startJunction) || !vrIsSeedJunction(s->endJunction)) return false;
    const std::int32_t width = std::max<std::int32_t>(s->width, 1);
    if (std::int32_t(s->length) * 5 / width < minAspect) return false;
    return (s->type & kVrMapRuleLeft) == 0;
}

// The map rule: a chain running only through simple junctions is left to the polyline stages.
bool LeftToPolylines(VrDesegChain* chain) {
    if (!SimpleJunction(chain->members[0]->startJunction)) return false;
    for (std::int16_t i = 0; i < chain->memberCount; ++i) {
        const VrRecord* m = chain->members[i];
        if (!SimpleJunction(chain->forward[i] ? m->endJunction : m->startJunction)) return false;
    }
    for (std::int16_t i = 0; i < chain->memberCount; ++i) chain->members[i]->type |= kVrMapRuleLeft;
    return true;
}

void ComposeChain(VrDesegChain* chain) {
    VrRecord* line = V_Create_record(kVrDesegLine);
    line->startJunction = chain->line.startJunction;
    line->endJunction = chain->line.endJunction;
    line->x1 = chain->line.x1, line->y1 = chain->line.y1;
    line->x2 = chain->line.x2, line->y2 = chain->line.y2;
    line->carrierX = chain->line.carrierX, line->carrierY = chain->line.carrierY;
    line->dirX = chain->line.dirX, line->dirY = chain->line.dirY;
    line->width = Get_mean_width(chain->members, chain->memberCount);
    line->length = static_cast<std::uint16_t>(std::min<std::uint32_t>(chain->sums.n, kLengthLimit));
    line->regres = V_Create_regres();
    *line->regres = chain->sums;
    V_Insert_record(line);
    for (std::int16_t i = 0; i < chain->memberCount; ++i) {
        VrRecord* m = chain->members[i];
        vrAppendOwner(m, line);
        Set_line_member_flags(m);
        m->type |= type_bits::kAbsorbed;
    }
}

// Takes the record found at one side into the chain.
void Append(VrDesegChain* chain, VrRecord* r, bool atStart, VrPoint nearPoint,
            const VrRegres& joint, const VrLineFit& fit) {
    chain->sums = joint;
    chain->line.carrierX = fit.x, chain->line.carrierY = fit.y;
    chain->line.dirX = fit.dx, chain->line.dirY = fit.dy;
    chain->members[chain->memberCount] = r;
    chain->forward[chain->memberCount] = vrTakeFarEnd(&chain->line, r, nearPoint, atStart);
    ++chain->memberCount;
}

// Grows one side; false when the chain is full.
bool GrowSide(VrDesegChain* chain, bool atStart, std::int32_t window) {
    const VrRecord* widthRecord = chain->members[0];
    for (;;) {
        if (chain->memberCount >= kVrChainMembers) return false;
        VrPoint nearPoint;
        VrRegres joint;
        VrLineFit fit;
        VrRecord* r = vrFindChainContinuation(chain, atStart ? 1 : 0, window, widthRecord,
                                              &nearPoint, &joint, &fit);
        if (!r) return true;
        Append(chain, r, atStart, nearPoint, joint, fit);
        widthRecord = r;
    }
}

}  // namespace

void vrSetDesegDeviationLimit(std::int16_t limit) {
    State().deviationLimit = limit;
}

std::int16_t vrDesegDeviationLimit() {
    return State().deviationLimit;
}

std::int32_t vrDirectionsAgree(std::int16_t dx1, std::int16_t dy1, std::int16_t dx2,
                               std::int16_t dy2, std::int32_t p) {
    if (dx1 == kFullUnit || dy1 == kFullUnit || dx2 == kFullUnit || dy2 == kFullUnit) return 1;
    if (p <= 10) return 1;
    const float dot = float(dx1) * float(dx2) + float(dy1) * float(dy2);
    const float norms = std::sqrt(float(dx1) * float(dx1) + float(dy1) * float(dy1)) *
                        std::sqrt(float(dx2) * float(dx2) + float(dy2) * float(dy2));
    if (norms == 0) return 0;
    const float c = std::fabs(dot / norms);
    float required;
    if (p <= 20)
        required = 0.999847f;
    else if (p <= 40)
        required = 0.999986f;
    else if (p <= 100)
        required = 0.9999999f;
    else
        required = 0.999999999f;
    return c >= required ? 1 : 0;
}

std::int32_t vrRecordNearFit(const VrLineFit& fit, std::int32_t d, const VrRecord* r) {
    const VrPoint centre{fit.x, fit.y};
    return WithinOfLine(vrStartPoint(r), centre, fit.dx, fit.dy, d) &&
                   WithinOfLine(vrEndPoint(r), centre, fit.dx, fit.dy, d)
               ? 1
               : 0;
}

VrRecord* vrFindChainContinuation(VrDesegChain* chain, std::int32_t atStart,
                                  std::int32_t windowLength, const VrRecord* widthRecord,
                                  VrPoint* nearPoint, VrRegres* joint, VrLineFit* jointFit) {
    const VrRecord& line = chain->line;
    const VrPoint b = atStart ? vrStartPoint(&line) : vrEndPoint(&line);
    const VrPoint o = atStart ? vrEndPoint(&line) : vrStartPoint(&line);
    VrRecord* bJunction = atStart ? line.startJunction : line.endJunction;
    VrPoint window[kWindowPoints + 1];
    std::int32_t count = 0;
    if (windowLength != 0) {
        Make_line_end_window(&line, atStart, window, &count, windowLength);
        Open_locational_read(nullptr, window, count, 1, 1, nullptr);
    } else {
        if (!bJunction) return nullptr;
        Open_locational_read(bJunction, nullptr, 0, 1, 1, nullptr);
    }
    Candidate candidates[2];
    Candidate* best = nullptr;
    Candidate* trial = &candidates[0];
    while (VrRecord* c = Next_locational_read()) {
        if (!TryCandidate(chain, c, b, bJunction, o, windowLength, widthRecord, best, trial))
            continue;
        if (!best || trial->score > best->score || trial->farSq <= best->nearSq) {
            Candidate* former = best ? best : &candidates[1];
            best = trial;
            trial = former;
        }
    }
    Close_locational_read();
    if (!best) return nullptr;
    VrRecord* r = best->record;
    if (r->owners[kMaxOwnersOfCandidate - 1]) return nullptr;
    if (OwnerEndsAt(r, best->nearPoint)) return nullptr;
    *nearPoint = best->nearPoint;
    *joint = best->joint;
    *jointFit = best->fit;
    return r;
}

void vrGrowLineChain(VrRecord* seed, VrDesegChain* chain, std::int32_t windowLength) {
    VrRecord& line = chain->line;
    line = VrRecord{};
    line.type = static_cast<std::uint16_t>(kVrDesegLine << type_bits::kKindShift);
    line.width = seed->width;
    line.length = seed->length;
    line.startJunction = seed->startJunction;
    line.endJunction = seed->endJunction;
    line.x1 = seed->x1, line.y1 = seed->y1, line.x2 = seed->x2, line.y2 = seed->y2;
    chain->sums = seed->regres ? *seed->regres : VrRegres{};
    line.regres = &chain->sums;
    if (VrKind(seed) == kVrLine || VrKind(seed) == kVrDesegLine) {
        line.carrierX = seed->carrierX, line.carrierY = seed->carrierY;
        line.dirX = seed->dirX, line.dirY = seed->dirY;
    } else {
        VrLineFit fit{};
        vrRegresDirection(&chain->sums, 0, &fit);
        line.carrierX = fit.x, line.carrierY = fit.y;
        line.dirX = fit.dx, line.dirY = fit.dy;
    }
    chain->members[0] = seed;
    chain->forward[0] = 1;
    chain->memberCount = 1;
    chain->forwardCount = 1;
    const bool room = GrowSide(chain, true, windowLength);
    chain->forwardCount = chain->memberCount;
    if (room) GrowSide(chain, false, windowLength);
}

void vrCombineChainMembers(VrDesegChain* chain) {
    std::int16_t i = 1;
    while (i < chain->memberCount) {
        VrRecord* j = nullptr;
        VrRecord* prev = chain->members[i - 1];
        VrRecord* next = chain->members[i];
        if (Get_end_junction(prev, chain->forward[i - 1], next, chain->forward[i], &j) && j &&
            Combine_recs(prev, next, j, kVrCombineLine, nullptr)) {
            std::copy(chain->members + i + 1, chain->members + chain->memberCount,
                      chain->members + i);
            std::copy(chain->forward + i + 1, chain->forward + chain->memberCount,
                      chain->forward + i);
            --chain->memberCount;
            continue;
        }
        ++i;
    }
    if (chain->memberCount < 2) return;
    const VrRecord* first = chain->members[0];
    const VrRecord* last = chain->members[chain->memberCount - 1];
    const bool firstForward = chain->forward[0] != 0;
    const bool lastForward = chain->forward[chain->memberCount - 1] != 0;
    chain->line.startJunction = firstForward ? first->startJunction : first->endJunction;
    chain->line.x1 = firstForward ? first->x1 : first->x2;
    chain->line.y1 = firstForward ? first->y1 : first->y2;
    chain->line.endJunction = lastForward ? last->endJunction : last->startJunction;
    chain->line.x2 = lastForward ? last->x2 : last->x1;
    chain->line.y2 = lastForward ? last->y2 : last->y1;
}

void vrTopoDesegLines(std::uint16_t kind, VrKindMask readMask, std::int32_t windowLength,
                      std::int32_t minChainWidths, std::int32_t minSeedAspect,
                      std::int32_t mapRule) {
    Set_locational_kind_mask(readMask);
    VrDesegChain chain;
    V_Open_scan(static_cast<VrKindMask>(1u << kind), 1);
    while (VrRecord* seed = V_Next_record()) {
        if (!IsSeed(seed, minSeedAspect)) continue;
        vrGrowLineChain(seed, &chain, windowLength);
        if (chain.memberCount <= 2 || chain.line.startJunction == chain.line.endJunction) continue;
        if (std::int32_t(chain.sums.n) * 5 / MeanWidth(&chain) < minChainWidths) continue;
        if (mapRule == 1 && windowLength == 0 && LeftToPolylines(&chain)) continue;
        Reverse_rec_list(chain.members, chain.forward, chain.forwardCount);
        if (windowLength != 0) vrCombineChainMembers(&chain);
        if (chain.memberCount > 1) ComposeChain(&chain);
    }
    V_Close_scan();
    if (windowLength != 0) Remove_absorbed_recs(readMask);
}

}  // namespace zun::cr2vlib
