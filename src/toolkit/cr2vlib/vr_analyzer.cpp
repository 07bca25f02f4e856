// The analyser (see vr_analyzer.h).
//
// For a chain of a large object the most frequent rounded half width is taken as the stroke's
// width; a band of two below to one above it tells steady steps from others. A stretch is a run
// of steps within the band whose width changes by less than 0.3 per pixel; its ends are marked.
// Near a junction node the marks within 72 % of the node's half width (at least 1.4 pixels of
// chain) are replaced by one mark at that reach, since the stroke there is swallowed by the
// junction. Ramp marks then cover the steps between a stretch end and the top of the widening
// next to it.
#include "toolkit/cr2vlib/vr_analyzer.h"

#include "toolkit/cr2vlib/vr_errors.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace zun::cr2vlib {

namespace {

constexpr std::uint16_t kClassShift = 12;
constexpr std::uint16_t kClassMask = 0xf000;
constexpr std::int32_t kSmallObject = 50;
constexpr std::int32_t kMinModeCount = 4;
constexpr std::int32_t kMaxHistogramValues = 366;
constexpr std::int32_t kSteadySlope = 3;  // tenths of value per pixel below which width holds
constexpr std::int32_t kReachPercent = 72;
constexpr std::int32_t kMinReach = 14;

constexpr std::uint16_t kDirectionBits = 7;  // the direction code in a step's direction word

std::uint16_t Value(const VrStep& s) {
    return s.value & kVrDistanceBits;
}
std::int32_t Code(const VrStep& s) {
    return static_cast<std::uint16_t>(s.direction) & kDirectionBits;
}
// Chamfer length of a step: edge steps have even codes, diagonal steps odd ones.
std::int32_t Weight(const VrStep& s) {
    return Code(s) % 2 == 0 ? kVrEdgeStep : kVrDiagonalStep;
}
// Values are tenths of a pixel of half width; this rounds to whole pixels.
std::int32_t HalfWidth(const VrStep& s) {
    return (Value(s) + kVrEdgeStep / 2) / kVrEdgeStep;
}
std::uint16_t DirectionWord(const VrStep& s) {
    return static_cast<std::uint16_t>(s.direction);
}
void SetMark(VrStep& s) {
    s.direction = static_cast<std::int16_t>(DirectionWord(s) | kVrStretchMark);
}
void ClearMark(VrStep& s) {
    s.direction = static_cast<std::int16_t>(DirectionWord(s) & ~kVrStretchMark);
}

struct ChainAnalysis {
    VrChain* chain;
    std::int32_t marks = 0;  // stretch marks set on the chain
};

bool Marked(const VrStep& s) {
    return vrHasStretchMark(s);
}

void Stretches(ChainAnalysis& a, std::int32_t lo, std::int32_t hi) {
    VrChain* c = a.chain;
    const std::int32_t last = c->stepCount;
    std::int32_t k = 0;
    while (k <= last) {
        if (HalfWidth(c->steps[k]) < lo || HalfWidth(c->steps[k]) > hi) {
            ++k;
            continue;
        }
        const std::int32_t first = k;
        std::int32_t length = 0;
        ++k;
        while (k <= last && HalfWidth(c->steps[k]) >= lo && HalfWidth(c->steps[k]) <= hi) {
            length += Weight(c->steps[k]);
            ++k;
        }
        const std::int32_t end = k - 1;  // the stretch's last step
        if (length == 0) continue;
        const std::int32_t change =
            std::abs(std::int32_t(Value(c->steps[first])) - Value(c->steps[end]));
        if (change * 10 / length >= kSteadySlope) continue;
        if (first == 0) {
            vrSetAnalysisClass(c, analysis_class::kSteady);
        } else {
            const std::int32_t at = Marked(c->steps[first]) ? first + 1 : first;
            SetMark(c->steps[at]);
            ++a.marks;
        }
        if (k <= last) {
            VrStep& stop = c->steps[k];
            if (DirectionWord(stop) == 0 || Marked(stop))
                SetMark(c->steps[end]);
            else
                SetMark(stop);
            ++a.marks;
        }
    }
}

void StartEnd(ChainAnalysis& a) {
    VrChain* c = a.chain;
    const std::int32_t reach =
        std::max<std::int32_t>(c->startNode->value * kReachPercent / 100, kMinReach);
    std::int32_t length = 0, parity = 0, k = 1;
    for (; k <= c->stepCount; ++k) {
        if (Marked(c->steps[k])) {
            ClearMark(c->steps[k]);
            parity ^= 1;
            --a.marks;
        }
        if (Value(c->steps[k])) length += Weight(c->steps[k]);
        if (length > reach) break;
    }
    const std::int32_t before = std::min(k, c->stepCount + 1) - 1;
    const std::uint16_t cls = vrAnalysisClass(c);
    if (cls == analysis_class::kStretched && parity && before >= 1) {
        SetMark(c->steps[before]);
        ++a.marks;
    } else if (cls == analysis_class::kSteady) {
        vrSetAnalysisClass(c, analysis_class::kStretched);
        if (!parity && before >= 1) {
            SetMark(c->steps[before]);
            ++a.marks;
        }
    }
}

void FinishEnd(ChainAnalysis& a) {
    VrChain* c = a.chain;
    const bool odd = a.marks % 2 != 0;
    const bool flag = vrAnalysisClass(c) == analysis_class::kStretched ? odd : !odd;
    const std::int32_t reach =
        std::max<std::int32_t>(c->endNode->value * kReachPercent / 100, kMinReach);
    std::int32_t length = 0, parity = 0, k = c->stepCount;
    for (; k >= 1; --k) {
        if (Marked(c->steps[k])) {
            ClearMark(c->steps[k]);
            parity ^= 1;
            --a.marks;
        }
        length += Weight(c->steps[k]);
        if (length > reach) break;
    }
    if (k < 1) return;
    if ((flag && !parity) || (!flag && parity)) {
        SetMark(c->steps[k]);
        ++a.marks;
    }
}

void AnalyseLargeChain(VrChain* c, const VrRecogParam* p) {
    const std::uint16_t ends = static_cast<std::uint16_t>(c->startNode->value + c->endNode->value);
    if (ends >= vrChamferLength(c)) {
        vrSetAnalysisClass(c, analysis_class::kIrregular);
        return;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> histogram;  // (half width, count)
    for (std::int32_t k = 0; k <= c->stepCount; ++k) {
        if (!Value(c->steps[k])) continue;
        const std::int32_t w = HalfWidth(c->steps[k]);
        auto it = std::find_if(histogram.begin(), histogram.end(),
                               [w](const auto& e) { return e.first == w; });
        if (it != histogram.end())
            ++it->second;
        else if (static_cast<std::int32_t>(histogram.size()) < kMaxHistogramValues)
            histogram.push_back({w, 1});
    }
    vrSetAnalysisClass(c, analysis_class::kStretched);
    ChainAnalysis a{c};
    std::pair<std::int32_t, std::int32_t> mode{0, 0};
    for (const auto& e : histogram)
        if (e.second > mode.second) mode = e;
    if (mode.second < kMinModeCount ||
        mode.first > static_cast<std::int16_t>(p->lineWidthMax) / 2) {
        vrSetAnalysisClass(c, analysis_class::kIrregular);
        return;
    }
    const std::int32_t lo = std::max(mode.first - 2, 0), hi = mode.first + 1;
    std::int32_t inBand = 0;
    for (const auto& e : histogram)
        if (e.first >= lo && e.first <= hi) inBand += e.second;
    if (inBand / 2 < mode.first) {
        vrSetAnalysisClass(c, analysis_class::kIrregular);
        return;
    }
    Stretches(a, lo, hi);
    if (c->startNode->linkCount != 2) {
        if (c->startNode->linkCount != 1) StartEnd(a);
        if (c->endNode->linkCount != 1) FinishEnd(a);
    }
    std::vector<std::int32_t> marks;
    for (std::int32_t k = 1; k <= c->stepCount; ++k)
        if (Marked(c->steps[k])) marks.push_back(k);
    const std::uint16_t cls = vrAnalysisClass(c);
    if (cls == analysis_class::kStretched && marks.empty()) {
        vrSetAnalysisClass(c, analysis_class::kIrregular);
        return;
    }
    for (std::size_t m = 0; m < marks.size(); ++m) {
        const bool odd = m % 2 == 0;  // first, third, ...
        if ((cls == analysis_class::kStretched) == odd)
            vrMarkRampBackward(c, marks[m]);
        else
            vrMarkRampForward(c, marks[m]);
    }
}

}  // namespace

std::uint16_t vrAnalysisClass(const VrChain* c) {
    return c->flags >> kClassShift;
}

void vrSetAnalysisClass(VrChain* c, std::uint16_t cls) {
    c->flags = static_cast<std::uint16_t>((c->flags & ~kClassMask) | (cls << kClassShift));
}

bool vrHasStretchMark(const VrStep& s) {
    return s.direction != kVrHeadStep && (DirectionWord(s) & kVrStretchMark) != 0;
}

void vrMarkRampBackward(VrChain* c, std::int32_t s) {
    const std::int32_t a = Value(c->steps[s]);
    std::int32_t highest = 0;
    for (std::int32_t k = s - 1; k >= 1 && !Marked(c->steps[k]); --k)
        highest = std::max<std::int32_t>(highest, Value(c->steps[k]));
    std::int32_t length = 0;
    for (std::int32_t k = s - 1; k >= 1; --k) {
        if (Marked(c->steps[k])) break;
        length += Weight(c->steps[k + 1]);
        if (Value(c->steps[k]) == highest || length > a) break;
        c->steps[k].value |= kVrRampMark;
    }
}

void vrMarkRampForward(VrChain* c, std::int32_t e) {
    const std::int32_t a = Value(c->steps[e - 1]);
    const std::int32_t b = Value(c->steps[e]);
    std::int32_t highest = b;
    for (std::int32_t k = e + 1; k <= c->stepCount && !Marked(c->steps[k]); ++k)
        highest = std::max<std::int32_t>(highest, Value(c->steps[k]));
    if (b == highest) return;
    c->steps[e].value |= kVrRampMark;
    std::int32_t lastMarked = e, length = 0;
    bool reached = false;
    for (std::int32_t k = e + 1; k <= c->stepCount && !Marked(c->steps[k]); ++k) {
        length += Weight(c->steps[k]);
        if (Value(c->steps[k]) == highest || length > a) {
            reached = true;
            break;
        }
        c->steps[k].value |= kVrRampMark;
        lastMarked = k;
    }
    if (!reached) c->steps[lastMarked].value &= static_cast<std::uint16_t>(~kVrRampMark);
}

VrTraceResult* VrAnalyzer(VrTraceResult* r, const VrRecogParam* p) {
    if (!r->firstChain) return r;
    const std::int32_t w = r->xmax - r->xmin + 1, d = r->ymax - r->ymin;
    const auto textMax = static_cast<std::int16_t>(p->textMax);
    for (VrChain* c = r->firstChain; c; c = c->next) {
        if (w <= textMax && d < textMax) {
            vrSetAnalysisClass(c, analysis_class::kSteady);
        } else if (w <= kSmallObject && d < kSmallObject) {
            const std::int32_t span = kVrEdgeStep * c->stepCount;
            const bool thin = c->startNode->value < span && c->endNode->value < span;
            vrSetAnalysisClass(c, thin ? analysis_class::kSteady : analysis_class::kIrregular);
        } else {
            try {
                AnalyseLargeChain(c, p);
            } catch (const std::bad_alloc&) {
                vrFailMemory("vranalyz", __LINE__, "VrAnalyzer - Insufficient memory");
            }
        }
    }
    return r;
}

}  // namespace zun::cr2vlib
