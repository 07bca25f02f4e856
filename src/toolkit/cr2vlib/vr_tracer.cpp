// The tracer (see vr_tracer.h).
//
// The rows are read three at a time: above, current and below. Each row is split into sub-runs of
// consecutive skeleton pixels; each pixel is free, a node, or a pixel of one chain. For a sub-run
// of the current row the contacts with the rows above and below decide which of its pixels become
// nodes and from where steps arrive: a chain grows by one step into every pixel it reaches, and
// ends where it reaches a node. After the scan, spurs no longer than a pixel or two (less the
// change of half width along them) are pruned, and every run of chains through nodes of exactly
// two links becomes one chain.
#include "toolkit/cr2vlib/vr_tracer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <new>
#include <span>
#include <vector>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

constexpr const char* kNoMemory = "VrTracer - Insufficient memory";
constexpr std::uint16_t kInitialLinks = 6;
constexpr std::int32_t kInitialSteps = 18;
constexpr std::int32_t kSmallObject = 50;  // extent below which spurs are short
constexpr std::int32_t kSmallSpur = 10;    // chamfer tenths
constexpr std::int32_t kLargeSpur = 20;

void* Alloc(std::uint32_t count, std::uint32_t size) {
    return vrCallocOrFail(count, size, kNoMemory);
}

enum class PixelState : std::uint8_t { kFree = 1, kNode = 2, kChain = 3 };

struct Pixel {
    PixelState state = PixelState::kFree;
    std::uint16_t value = 0;
    VrTraceNode* node = nullptr;
    VrChain* chain = nullptr;
    std::int32_t x = 0, y = 0;
};

// A sub-run's pixels lie in its row's pixel store, from column `first` to `last`.
struct SubRun {
    std::int32_t first, last;
    std::span<Pixel> pixels;
};

// The sub-runs of one row, left to right, and the store of their pixels. The three rows the
// tracer holds take turns, so that a row's storage is made once and reused for the rows after.
struct Row {
    std::vector<SubRun> runs;
    std::vector<Pixel> pixels;
};

// The pixel of a row at column x, or null.
Pixel* PixelAt(Row& row, std::int32_t x) {
    auto it = std::upper_bound(row.runs.begin(), row.runs.end(), x,
                               [](std::int32_t v, const SubRun& s) { return v < s.first; });
    if (it == row.runs.begin()) return nullptr;
    --it;
    return x <= it->last ? &it->pixels[x - it->first] : nullptr;
}

// First pixel of the row within columns a..b, or null.
Pixel* FirstWithin(Row& row, std::int32_t a, std::int32_t b) {
    for (SubRun& s : row.runs) {
        if (s.last < a) continue;
        if (s.first > b) return nullptr;
        return &s.pixels[std::max(a, s.first) - s.first];
    }
    return nullptr;
}

// Splits a frame row into sub-runs, into `row` (whose earlier contents go).
void TakeRow(VrFrameRow* frameRow, std::int32_t y, Row& row) {
    row.runs.clear();
    row.pixels.clear();
    if (!frameRow) return;
    for (std::int32_t k = 0; k < frameRow->slotCount; ++k) {
        const VrFrameSlot& slot = frameRow->slots[k];
        if (!slot.values) continue;
        for (std::int32_t i = 0; i < slot.length; ++i) {
            if (!slot.values[i]) continue;
            const std::int32_t x = slot.start + i;
            if (row.runs.empty() || row.runs.back().last != x - 1)
                row.runs.push_back(SubRun{x, x, {}});
            row.runs.back().last = x;
            row.pixels.push_back(Pixel{PixelState::kFree, slot.values[i], nullptr, nullptr, x, y});
        }
    }
    // The store no longer grows: each sub-run's pixels follow those of the sub-run before it.
    std::size_t offset = 0;
    for (SubRun& run : row.runs) {
        const auto count = static_cast<std::size_t>(run.last - run.first + 1);
        run.pixels = std::span<Pixel>(row.pixels.data() + offset, count);
        offset += count;
    }
}

struct TraceState {
    VrTraceNode* nodeHead = nullptr;
    VrTraceNode* nodeTail = nullptr;
    VrChain* chainHead = nullptr;
    VrChain* chainTail = nullptr;
};

void AppendNode(TraceState& t, VrTraceNode* n) {
    n->prev = t.nodeTail;
    if (t.nodeTail)
        t.nodeTail->next = n;
    else
        t.nodeHead = n;
    t.nodeTail = n;
}

void AppendChain(TraceState& t, VrChain* c) {
    c->prev = t.chainTail;
    if (t.chainTail)
        t.chainTail->next = c;
    else
        t.chainHead = c;
    t.chainTail = c;
}

void vrMakeTraceNode(TraceState& t, Pixel* p) {
    if (!p || p->state != PixelState::kFree) return;
    p->node = vrNewTraceNode(p->x, p->y, p->value);
    p->state = PixelState::kNode;
    AppendNode(t, p->node);
}

// One step from `from` (as it was when copied, for the pixels above) into `to`.
void vrAddChainStep(TraceState& t, Pixel from, Pixel* to, std::int16_t code,
                    Pixel* fromLive = nullptr) {
    if (from.state == PixelState::kFree) {
        // A pixel that nothing has reached yet starts a chain of its own.
        Pixel* live = fromLive;
        if (live) {
            vrMakeTraceNode(t, live);
            from = *live;
        } else {
            return;
        }
    }
    VrChain* chain;
    if (from.state == PixelState::kNode) {
        chain = vrNewChain();
        chain->startNode = from.node;
        vrAddNodeLink(from.node, chain);
        chain->steps[0] = VrStep{kVrHeadStep, from.node->value};
        AppendChain(t, chain);
    } else {
        chain = from.chain;
    }
    ++chain->stepCount;
    if (code % 2 == 0) ++chain->orthogonalSteps;
    std::uint16_t value;
    if (to->state == PixelState::kNode) {
        chain->endNode = to->node;
        vrAddNodeLink(to->node, chain);
        value = to->node->value;
    } else {
        to->state = PixelState::kChain;
        to->chain = chain;
        value = to->value;
    }
    vrAppendStep(chain, code, value);
}

// The pixel above as it is now, copied, with its live record kept for a free pixel.
struct Above {
    Pixel copy;
    Pixel* live = nullptr;
    explicit operator bool() const { return live != nullptr; }
};
Above Copy(Pixel* p) {
    return p ? Above{*p, p} : Above{};
}

// What lies around a sub-run: the pixels above (copied before any step is added) and whether
// there are pixels below, at the left end, within the run and at the right end.
struct Surroundings {
    Above ul, u, ur;
    bool ll, l, lr;
};

void AddStep(TraceState& t, const Above& from, Pixel* to, std::int16_t code) {
    vrAddChainStep(t, from.copy, to, code, from.live);
}

void WalkRight(TraceState& t, SubRun& run) {
    for (std::size_t j = 1; j < run.pixels.size(); ++j)
        vrAddChainStep(t, run.pixels[j - 1], &run.pixels[j], 0, &run.pixels[j - 1]);
}

void WalkLeft(TraceState& t, SubRun& run) {
    for (std::size_t j = run.pixels.size() - 1; j-- > 0;)
        vrAddChainStep(t, run.pixels[j + 1], &run.pixels[j], 4, &run.pixels[j + 1]);
}

// A sub-run of one pixel.
void TraceSinglePixel(TraceState& t, Pixel* first, const Surroundings& n) {
    if (n.ul && n.ur && !n.u) {
        vrMakeTraceNode(t, first);
        AddStep(t, n.ul, first, 1);
        AddStep(t, n.ur, first, 3);
    } else if (n.ul || n.u || n.ur) {
        if ((!n.ll && !n.l && !n.lr) || (n.ll && n.lr && !n.l)) vrMakeTraceNode(t, first);
        if (n.u)
            AddStep(t, n.u, first, 2);
        else if (n.ul)
            AddStep(t, n.ul, first, 1);
        else
            AddStep(t, n.ur, first, 3);
    } else {
        vrMakeTraceNode(t, first);
    }
}

// A longer sub-run touched above and below at most diagonally: one chain along it.
void TraceFreeRun(TraceState& t, SubRun& run, const Surroundings& n) {
    Pixel* first = &run.pixels.front();
    Pixel* last = &run.pixels.back();
    if ((!n.ul && !n.ll) || (n.ul && n.ll) || (n.ul && n.ur && !n.ll && !n.lr))
        vrMakeTraceNode(t, first);
    if ((!n.ur && !n.lr) || (n.ur && n.lr) || (n.ll && n.lr && !n.ul && !n.ur))
        vrMakeTraceNode(t, last);
    if (n.ul) {
        AddStep(t, n.ul, first, 1);
        if (n.ur) AddStep(t, n.ur, last, 3);
        if (n.ur && !n.lr)
            WalkLeft(t, run);
        else
            WalkRight(t, run);
    } else if (n.ur) {
        AddStep(t, n.ur, last, 3);
        WalkLeft(t, run);
    } else if (n.ll) {
        WalkLeft(t, run);
    } else {
        WalkRight(t, run);
    }
}

// A longer sub-run with pixels straight above or below it: nodes where it is touched.
void TraceTouchedRun(TraceState& t, SubRun& run, Row& above, Row& below, const Surroundings& n) {
    const std::int32_t J = run.first, M = run.last;
    Pixel* first = &run.pixels.front();
    Pixel* last = &run.pixels.back();
    // Left end.
    if (const Above a = Copy(PixelAt(above, J)); a) {
        vrMakeTraceNode(t, first);
        AddStep(t, a, first, 2);
    } else if (PixelAt(below, J)) {
        vrMakeTraceNode(t, first);
        if (n.ul) AddStep(t, n.ul, first, 1);
    } else if (n.ul && n.ll) {
        vrMakeTraceNode(t, first);
        AddStep(t, n.ul, first, 1);
    } else if (n.ul) {
        AddStep(t, n.ul, first, 1);
    } else {
        vrMakeTraceNode(t, first);
    }
    // Right end.
    if (PixelAt(above, M)) {
        vrMakeTraceNode(t, last);
    } else if (PixelAt(below, M)) {
        vrMakeTraceNode(t, last);
        if (n.ur) AddStep(t, n.ur, last, 3);
    } else if (n.ur || !n.lr) {
        vrMakeTraceNode(t, last);
        if (n.ur) AddStep(t, n.ur, last, 3);
    }
    // The pixels between, each reached from its left neighbour.
    for (std::size_t j = 1; j < run.pixels.size(); ++j) {
        Pixel* p = &run.pixels[j];
        if (const Above a = Copy(PixelAt(above, p->x)); a) {
            vrMakeTraceNode(t, p);
            AddStep(t, a, p, 2);
        } else if (PixelAt(below, p->x)) {
            vrMakeTraceNode(t, p);
        }
        vrAddChainStep(t, run.pixels[j - 1], p, 0, &run.pixels[j - 1]);
    }
}

void TraceSubRun(TraceState& t, SubRun& run, Row& above, Row& below) {
    const std::int32_t J = run.first, M = run.last;
    const Surroundings n{Copy(PixelAt(above, J - 1)),         Copy(FirstWithin(above, J, M)),
                         Copy(PixelAt(above, M + 1)),         PixelAt(below, J - 1) != nullptr,
                         FirstWithin(below, J, M) != nullptr, PixelAt(below, M + 1) != nullptr};
    if (J == M)
        TraceSinglePixel(t, &run.pixels.front(), n);
    else if (!n.u && !n.l)
        TraceFreeRun(t, run, n);
    else
        TraceTouchedRun(t, run, above, below, n);
}

void UnlinkChain(VrTraceResult* r, VrChain* c) {
    if (c->prev)
        c->prev->next = c->next;
    else if (r->firstChain == c)
        r->firstChain = c->next;
    if (c->next) c->next->prev = c->prev;
    c->prev = c->next = nullptr;
}

void FreeNode(VrTraceNode* n) {
    kx::vrFree(n->links);
    kx::vrFree(n);
}

void RemoveLink(VrTraceResult* r, VrTraceNode* n, VrChain* c) {
    if (!n) return;
    for (std::uint16_t k = 0; k < n->linkCount; ++k) {
        if (n->links[k].chain != c) continue;
        vrRemoveNodeLinkAt(n, k);
        break;
    }
    if (n->linkCount == 0) {
        if (n->prev)
            n->prev->next = n->next;
        else if (r->firstNode == n)
            r->firstNode = n->next;
        if (n->next) n->next->prev = n->prev;
        FreeNode(n);
    }
}

void PruneSpurs(VrTraceResult* r) {
    const bool small = (r->xmax - r->xmin) < kSmallObject && (r->ymax - r->ymin) < kSmallObject;
    const std::int32_t limit = small ? kSmallSpur : kLargeSpur;
    auto freeEnd = [](const VrTraceNode* n) {
        return n->linkCount == 1 && (n->flags & kVrNodeTouchedBits) == 0;
    };
    for (VrChain* c = r->firstChain; c;) {
        VrChain* next = c->next;
        VrTraceNode* s = c->startNode;
        VrTraceNode* e = c->endNode;
        const bool spur =
            s && e && ((freeEnd(s) && e->linkCount != 1) || (freeEnd(e) && s->linkCount != 1));
        if (spur && vrChamferLength(c) - std::abs(std::int32_t(s->value) - e->value) <= limit) {
            for (VrTraceNode* n : {s, e})
                n->flags =
                    static_cast<std::uint16_t>((n->flags & ~kVrNodeTouchedBits) | kVrSpurLost);
            vrRemoveChain(r, c);
            UnlinkChain(r, c);
            vrFreeChain(c);
        }
        c = next;
    }
}

// A member of a joined sequence and the way it is walked.
struct Member {
    VrChain* chain;
    bool forward;
};

VrChain* OtherLink(const VrTraceNode* n, const VrChain* c) {
    return n->links[0].chain == c ? n->links[1].chain : n->links[0].chain;
}

VrTraceNode* FarEnd(const VrChain* c, const VrTraceNode* n) {
    return c->startNode == n ? c->endNode : c->startNode;
}

void AppendSteps(VrChain* to, const Member& m) {
    const VrChain* c = m.chain;
    if (m.forward) {
        for (std::int32_t k = 1; k <= c->stepCount; ++k)
            vrAppendStep(to, c->steps[k].direction, c->steps[k].value);
    } else {
        for (std::int32_t k = c->stepCount; k >= 1; --k)
            vrAppendStep(to, static_cast<std::int16_t>((c->steps[k].direction + 4) % 8),
                         c->steps[k - 1].value);
    }
    to->stepCount += c->stepCount;
    to->orthogonalSteps += c->orthogonalSteps;
}

void JoinAt(VrTraceResult* r, VrChain* c, std::vector<VrChain*>& removed) {
    std::deque<Member> sequence{{c, true}};
    auto inSequence = [&](const VrChain* x) {
        for (const Member& m : sequence)
            if (m.chain == x) return true;
        return false;
    };
    VrTraceNode* startNode = c->startNode;
    VrChain* cur = c;
    while (startNode && startNode->linkCount == 2) {
        VrChain* other = OtherLink(startNode, cur);
        if (!other || inSequence(other) || other->startNode == other->endNode) break;
        sequence.push_front(Member{other, other->endNode == startNode});
        startNode = FarEnd(other, startNode);
        cur = other;
    }
    VrTraceNode* endNode = c->endNode;
    if (startNode != c->endNode || sequence.size() == 1) {
        cur = c;
        while (endNode && endNode->linkCount == 2) {
            VrChain* other = OtherLink(endNode, cur);
            if (!other || inSequence(other) || other->startNode == other->endNode) break;
            sequence.push_back(Member{other, other->startNode == endNode});
            endNode = FarEnd(other, endNode);
            cur = other;
        }
    } else {
        endNode = startNode;
    }
    if (sequence.size() < 2) return;
    VrChain* joined = vrNewChain();
    joined->startNode = startNode;
    joined->endNode = endNode;
    joined->steps[0] = VrStep{kVrHeadStep, startNode->value};
    for (const Member& m : sequence) AppendSteps(joined, m);
    vrReplaceNodeLink(startNode, sequence.front().chain, joined);
    vrReplaceNodeLink(endNode, sequence.back().chain, joined);
    for (const Member& m : sequence) {
        vrRemoveChain(r, m.chain);
        UnlinkChain(r, m.chain);
        removed.push_back(m.chain);
        m.chain->flags |= 1;  // gone: skipped by the join pass
    }
    joined->next = r->firstChain;
    if (r->firstChain) r->firstChain->prev = joined;
    r->firstChain = joined;
}

void JoinTwoLinkNodes(VrTraceResult* r) {
    std::vector<VrChain*> order;
    for (VrChain* c = r->firstChain; c; c = c->next) order.push_back(c);
    std::vector<VrChain*> removed;
    for (VrChain* c : order)
        if (!(c->flags & 1)) JoinAt(r, c, removed);
    for (VrChain* c : removed) vrFreeChain(c);
}

}  // namespace

namespace {

// What a failed trace leaves: the result so far and the frame's rows not yet read.
void FreeUnfinished(VrTraceResult* result, const TraceState& t, VrFrame* frame) {
    result->firstChain = t.chainHead;
    result->firstNode = t.nodeHead;
    vrFreeTraceResult(result);
    vrFreeFrame(frame);
}

}  // namespace

VrTraceNode* vrNewTraceNode(std::int32_t x, std::int32_t y, std::uint16_t value) {
    auto* n = static_cast<VrTraceNode*>(Alloc(1, sizeof(VrTraceNode)));
    n->links = static_cast<VrNodeLink*>(Alloc(kInitialLinks, sizeof(VrNodeLink)));
    n->linkCapacity = kInitialLinks;
    n->x = x, n->y = y, n->value = value;
    return n;
}

VrChain* vrNewChain() {
    auto* c = static_cast<VrChain*>(Alloc(1, sizeof(VrChain)));
    c->steps = static_cast<VrStep*>(Alloc(kInitialSteps, sizeof(VrStep)));
    c->stepCapacity = kInitialSteps;
    c->stepsUsed = 1;  // the head
    return c;
}

void vrAddNodeLink(VrTraceNode* n, VrNodeLink link) {
    if (n->linkCount == n->linkCapacity) {
        const auto capacity = static_cast<std::uint16_t>(n->linkCapacity * 2);
        auto* links = static_cast<VrNodeLink*>(Alloc(capacity, sizeof(VrNodeLink)));
        std::memcpy(links, n->links, n->linkCount * sizeof(VrNodeLink));
        kx::vrFree(n->links);
        n->links = links;
        n->linkCapacity = capacity;
    }
    n->links[n->linkCount++] = link;
}

void vrAddNodeLink(VrTraceNode* n, VrChain* c) {
    vrAddNodeLink(n, VrNodeLink{c, nullptr});
}

void vrReplaceNodeLink(VrTraceNode* n, VrChain* from, VrNodeLink to) {
    for (std::uint16_t k = 0; k < n->linkCount; ++k)
        if (n->links[k].chain == from) {
            n->links[k] = to;
            return;
        }
    vrAddNodeLink(n, to);
}

void vrReplaceNodeLink(VrTraceNode* n, VrChain* from, VrChain* to) {
    vrReplaceNodeLink(n, from, VrNodeLink{to, nullptr});
}

void vrRemoveNodeLinkAt(VrTraceNode* n, std::uint16_t k) {
    std::memmove(&n->links[k], &n->links[k + 1], (n->linkCount - k - 1) * sizeof(VrNodeLink));
    --n->linkCount;
    n->links[n->linkCount] = VrNodeLink{};
}

void vrAppendStep(VrChain* c, std::int16_t direction, std::uint16_t value) {
    if (c->stepsUsed == c->stepCapacity) {
        const std::int32_t capacity = c->stepCapacity * 2;
        auto* steps = static_cast<VrStep*>(Alloc(capacity, sizeof(VrStep)));
        std::memcpy(steps, c->steps, c->stepCapacity * sizeof(VrStep));
        kx::vrFree(c->steps);
        c->steps = steps;
        c->stepCapacity = capacity;
    }
    c->steps[c->stepsUsed++] = VrStep{direction, value};
}

std::int32_t vrChamferLength(const VrChain* c) {
    return 14 * c->stepCount - 4 * c->orthogonalSteps;
}

void vrRemoveChain(VrTraceResult* r, VrChain* c) {
    VrTraceNode* s = c->startNode;
    VrTraceNode* e = c->endNode;
    RemoveLink(r, s, c);
    if (e == s) {
        // A loop is listed twice; the second listing goes too (the node may be gone already).
        for (VrTraceNode* n = r->firstNode; n; n = n->next)
            if (n == s) {
                RemoveLink(r, s, c);
                break;
            }
    } else {
        RemoveLink(r, e, c);
    }
}

void vrFreeChain(VrChain* c) {
    if (!c) return;
    kx::vrFree(c->steps);
    kx::vrFree(c);
}

void vrFreeTraceResult(VrTraceResult* r) {
    if (!r) return;
    for (VrChain* c = r->firstChain; c;) {
        VrChain* next = c->next;
        vrFreeChain(c);
        c = next;
    }
    for (VrTraceNode* n = r->firstNode; n;) {
        VrTraceNode* next = n->next;
        FreeNode(n);
        n = next;
    }
    kx::vrFree(r);
}

VrTraceResult* VrTracer(VrFrame* frame) {
    auto* result = static_cast<VrTraceResult*>(kx::vrCalloc(1, sizeof(VrTraceResult)));
    if (!result) {
        vrFreeFrame(frame);
        vrFailMemory("vrtracer", __LINE__, kNoMemory);
    }
    result->pixelCount = frame->pixelCount;
    result->xmin = frame->xmin, result->xmax = frame->xmax;
    result->ymin = frame->ymin, result->ymax = frame->ymax;
    TraceState t;
    try {
        Row above, current, below;
        VrFrameRow* row = frame->firstRow;
        std::int32_t y = frame->ymin;
        TakeRow(row, y, below);
        while (row) {
            // The rows move up by one; the row that leaves at the top takes the next one in.
            std::swap(above, current);
            std::swap(current, below);
            VrFrameRow* next = row->next;
            TakeRow(next, y + 1, below);
            for (SubRun& run : current.runs) TraceSubRun(t, run, above, below);
            vrFreeFrameRow(row);
            frame->firstRow = next;
            row = next;
            ++y;
        }
    } catch (const std::bad_alloc&) {
        FreeUnfinished(result, t, frame);
        vrFailMemory("vrtracer", __LINE__, kNoMemory);
    } catch (...) {
        FreeUnfinished(result, t, frame);
        throw;
    }
    frame->firstRow = frame->lastRow = nullptr;
    vrFreeFrame(frame);
    result->firstChain = t.chainHead;
    result->firstNode = t.nodeHead;
    PruneSpurs(result);
    JoinTwoLinkNodes(result);
    return result;
}

}  // namespace zun::cr2vlib
