// The CAD and map vectorisers (see vr_cad_vectorizer.h).
//
// Line work: a chain of steady width is walked step by step; every change of direction is a
// vertex. The vertices become pieces that are merged into arcs, flat curves and lines (see
// vr_pieces.h; tolerance 2 pixels, 1 for small objects). Each piece becomes a link record, with
// node records between consecutive links. Stretch marks cut a chain into line work and blob
// material.
//
// Blob groups: the irregular chains that share tracer nodes form one junction blob, which takes
// over the links of those nodes. A blob much wider than its lines is painted from disks along its
// chains into row spans; the spans are cut into columns, each column's outline is partitioned
// and becomes a polygon shape, or a disk shape when it is round and convex enough.
//
// Junctions: every tracer node left becomes a blob with the records that reach it; an isolated
// dot becomes a blob with a disk shape. Finally an arc that returns to its own junction and spans
// more than half a circle becomes a circle.
#include "toolkit/cr2vlib/vr_cad_vectorizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "toolkit/cr2vlib/vr_analyzer.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_pieces.h"
#include "toolkit/cr2vlib/vr_regres.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

constexpr std::int32_t kCutVertices = 998;
constexpr const char* kFillNoMemory = "FILLRCG - Insufficient memory";
constexpr std::int32_t kOutlinePoints = 255;  // outline tables plus their two ends
constexpr std::int32_t kMaxColumnRows = 999;
constexpr std::int32_t kThinGroupPercent = 72;
constexpr std::uint16_t kValueBits = 0x7fff;
constexpr std::uint16_t kVisited = 1;
constexpr std::int32_t kMapSmallObject = 50;

// A junction of a sub-chain in work: a tracer node, or a node record.
struct Junction {
    VrTraceNode* trace = nullptr;
    VrRecord* node = nullptr;
    bool Empty() const { return !trace && !node; }
    bool operator==(const Junction& o) const { return trace == o.trace && node == o.node; }
};

class VrVectorizerWork {
public:
    VrVectorizerWork(VrTraceResult* result, const VrRecogParam* parameters, bool map)
        : r_(result),
          small_size_(parameters->textMax ? parameters->textMax : kVrSmallObjectSize),
          map_(map) {
        header_ = V_Create_record(kVrObjectHeader);
        header_->left = result->xmin, header_->top = result->ymin;
        header_->right = result->xmax, header_->bottom = result->ymax;
        if (map_) {
            const std::int32_t w = result->xmax - result->xmin, h = result->ymax - result->ymin;
            const std::int32_t text = static_cast<std::int16_t>(parameters->textMax);
            small_ = (w < text && h < text) || (w < kMapSmallObject && h < kMapSmallObject);
            tolerance_ = small_ ? 1 : parameters->smoothing;
        } else {
            small_ = (result->xmax - result->xmin + 1) < small_size_ &&
                     (result->ymax - result->ymin + 1) < small_size_;
            tolerance_ = small_ ? 1 : 2;
        }
    }

    VrObjectHeader* Run() {
        LineWork();
        BlobGroups();
        Junctions();
        if (!map_) ClosedArcs();
        vrFreeTraceResult(r_);
        return header_;
    }

private:
    // ---- records
    void Append(VrRecord* rec) {
        const std::uint16_t kind = VrKind(rec);
        rec->holder = header_;
        rec->next = nullptr;
        rec->prev = tails_[kind];
        if (tails_[kind])
            tails_[kind]->next = rec;
        else
            header_->chains[kind] = rec;
        tails_[kind] = rec;
    }

    // The record's end junctions that are still tracer nodes.
    struct Pending {
        VrTraceNode* start = nullptr;
        VrTraceNode* end = nullptr;
    };

    void Resolve(VrRecord* rec, VrTraceNode* node, VrRecord* blob) {
        Pending& p = pending_[rec];
        if (p.start == node) {
            rec->startJunction = blob;
            p.start = nullptr;
            if (VrKind(rec) == kVrCurve) rec->line1->endJunction = blob;
        } else {
            rec->endJunction = blob;
            p.end = nullptr;
            if (VrKind(rec) == kVrCurve) rec->line2->endJunction = blob;
        }
    }

    // ---- phase 1
    void LineWork() {
        for (VrChain* c = r_->firstChain; c;) {
            VrChain* next = c->next;
            if (vrAnalysisClass(c) != analysis_class::kIrregular) WorkChain(c);
            c = next;
        }
    }

    void PushNodeHead(VrTraceNode* n) {
        n->prev = nullptr;
        n->next = r_->firstNode;
        if (r_->firstNode) r_->firstNode->prev = n;
        r_->firstNode = n;
    }

    void WorkChain(VrChain* c) {
        state_ = static_cast<std::int16_t>(vrAnalysisClass(c));
        start_ = Junction{c->startNode, nullptr};
        step_ = 1;
        cut_ = false;
        while (state_ != -1) {
            if (state_ == 2)
                SubChain(c);
            else
                BlobMaterial(c);
        }
        c->flags = static_cast<std::uint16_t>((c->flags & ~kVrNodeTouchedBits) | 1);
        if (c->prev)
            c->prev->next = c->next;
        else
            r_->firstChain = c->next;
        if (c->next) c->next->prev = c->prev;
        vrFreeChain(c);
    }

    VrPoint JunctionPosition(const Junction& j) const {
        if (j.trace) return VrPoint{j.trace->x, j.trace->y};
        return VrPoint{j.node->centreX, j.node->centreY};
    }
    std::int32_t JunctionValue(const Junction& j) const {
        return j.trace ? (j.trace->value & kValueBits) : j.node->width;
    }

    // Line work on one sub-chain: walk it into vertices, make and merge its pieces, store them.
    void SubChain(VrChain* c) {
        if (!cut_) {
            end_ = Junction{};
            meanWidth_ = 0;
            pos_ = JunctionPosition(start_);
            sum_ = JunctionValue(start_);
            count_ = 1;
        }
        const bool cutNow = WalkVertices(c);
        const VrPoint last =
            (!xs_.empty() && pos_.x == xs_[0] && pos_.y == ys_[0]) ? prev_pos_ : pos_;
        xs_.push_back(static_cast<std::uint16_t>(last.x));
        ys_.push_back(static_cast<std::uint16_t>(last.y));
        if (meanWidth_ == 0) meanWidth_ = sum_ / count_;
        set_.Build(xs_, ys_, tolerance_);
        if (small_)
            set_.vrMergeLinePieces();
        else if (map_)
            set_.vrMapCurvePieces();
        else
            set_.vrMergePieces();
        if (map_ && set_.pieces.size() > 1 && set_.pieces[0].curve)
            MakeCurve(c, cutNow);
        else
            MakeRecords(c, cutNow);
        cut_ = cutNow;
        if (state_ == 1) start_ = end_;
    }

    // Walks the steps from the step index, storing a vertex wherever the direction changes and
    // summing the widths, up to a stretch mark (a new node; blob material follows), the chain's
    // end, or the vertex limit (a cut: true, and walking goes on from here later).
    bool WalkVertices(VrChain* c) {
        xs_.clear();
        ys_.clear();
        std::int32_t previousCode = -1;
        for (std::int32_t k = step_; k <= c->stepCount; ++k) {
            const VrStep& st = c->steps[k];
            const std::int32_t code = static_cast<std::uint16_t>(st.direction) & 7;
            sum_ += st.value & kValueBits;
            ++count_;
            if (code != previousCode) {
                xs_.push_back(static_cast<std::uint16_t>(pos_.x));
                ys_.push_back(static_cast<std::uint16_t>(pos_.y));
            }
            previousCode = code;
            prev_pos_ = pos_;
            pos_.x += kVrStepDx[code];
            pos_.y += kVrStepDy[code];
            if (vrHasStretchMark(st)) {
                VrTraceNode* n = vrNewTraceNode(pos_.x, pos_.y, st.value & kValueBits);
                PushNodeHead(n);
                end_ = Junction{n, nullptr};
                meanWidth_ = sum_ / count_;
                state_ = 1;
                step_ = k + 1;
                return false;
            }
            if (k == c->stepCount) {
                end_ = Junction{c->endNode, nullptr};
                meanWidth_ = sum_ / count_;
                state_ = -1;
                return false;
            }
            if (static_cast<std::int32_t>(xs_.size()) == kCutVertices) {
                step_ = k + 1;
                return true;
            }
        }
        return false;
    }

    VrRecord* EndLine(const VrPiece& piece, VrRecord* curve) {
        VrRecord* line = V_Create_record(kVrLine);
        line->startJunction = curve;
        line->width = static_cast<std::uint16_t>(meanWidth_);
        line->length = static_cast<std::uint16_t>(std::min<std::uint32_t>(piece.acc.n, 65535));
        line->carrierX = piece.x, line->carrierY = piece.y;
        line->dirX = piece.dx, line->dirY = piece.dy;
        line->regres = V_Create_regres();
        *line->regres = piece.acc;
        return line;
    }

    void MakeCurve(VrChain* c, bool cutNow) {
        VrRecord* curve = V_Create_record(kVrCurve);
        curve->width = static_cast<std::uint16_t>(meanWidth_);
        std::uint64_t pixels = 0;
        for (const VrPiece& p : set_.pieces) pixels += p.acc.n;
        curve->length = static_cast<std::uint16_t>(std::min<std::uint64_t>(pixels, 65535));
        curve->x1 = set_.table.front().x1, curve->y1 = set_.table.front().y1;
        curve->x2 = set_.table.back().x2, curve->y2 = set_.table.back().y2;
        curve->pointCount = static_cast<std::int32_t>(set_.table.size() + 1);
        VrPointBlock* block = nullptr;
        for (std::int32_t i = 0; i < curve->pointCount; ++i) {
            if (i % kVrPointsPerBlock == 0) {
                auto* next = static_cast<VrPointBlock*>(vrCallocOrFail(
                    1, sizeof(VrPointBlock), "vrMapVectorizer - Insufficient memory"));
                if (block) {
                    next->back = block;
                    block->next = next;
                } else {
                    next->back = curve;
                    curve->points = next;
                }
                block = next;
            }
            const bool end = i == curve->pointCount - 1;
            const std::uint32_t x = end ? set_.table.back().x2 : set_.table[i].x1;
            const std::uint32_t y = end ? set_.table.back().y2 : set_.table[i].y1;
            block->points[i % kVrPointsPerBlock] = x | (y << 16);
        }
        curve->firstPieceCount = static_cast<std::int32_t>(set_.pieces.front().acc.n);
        curve->lastPieceCount = static_cast<std::int32_t>(set_.pieces.back().acc.n);
        curve->line1 = EndLine(set_.pieces.front(), curve);
        curve->line1->x1 = set_.table.front().x2, curve->line1->y1 = set_.table.front().y2;
        curve->line1->x2 = set_.table.front().x1, curve->line1->y2 = set_.table.front().y1;
        curve->line2 = EndLine(set_.pieces.back(), curve);
        curve->line2->x1 = set_.table.back().x1, curve->line2->y1 = set_.table.back().y1;
        curve->line2->x2 = set_.table.back().x2, curve->line2->y2 = set_.table.back().y2;
        LinkStart(curve, c);
        curve->line1->endJunction = curve->startJunction;
        if (!cutNow && !end_.Empty()) {
            vrReplaceNodeLink(end_.trace, c, VrNodeLink{nullptr, curve});
            pending_[curve].end = end_.trace;
        } else {
            VrRecord* node = NewNodeRecord(curve->x2, curve->y2);
            node->refs[0] = curve;
            node->length = 1;
            curve->endJunction = node;
            start_ = Junction{nullptr, node};
        }
        curve->line2->endJunction = curve->endJunction;
        Append(curve);
        set_.Clear();
    }

    VrRecord* NewNodeRecord(std::int32_t x, std::int32_t y) {
        VrRecord* n = V_Create_record(kVrNode);
        n->width = static_cast<std::uint16_t>(meanWidth_);
        n->centreX = x, n->centreY = y;
        Append(n);
        return n;
    }

    void LinkStart(VrRecord* rec, VrChain* c) {
        if (start_.trace) {
            vrReplaceNodeLink(start_.trace, c, VrNodeLink{nullptr, rec});
            pending_[rec].start = start_.trace;
            return;
        }
        VrRecord* node = start_.node;
        rec->startJunction = node;
        if (node->length == 0) {
            node->refs[0] = rec;
            node->length = 1;
        } else if (node->length == 1) {
            node->refs[1] = rec;
            node->length = 2;
        }
    }

    void Orient(VrRecord* rec, std::size_t i, std::size_t spanned) {
        const VrPoint centre{rec->carrierX, rec->carrierY};
        auto project = [&](VrPoint p) {
            VrPoint q = p;
            if (vrPointAtDistance(p, centre, rec->radius, &q)) {
                q.x = std::clamp(q.x, 0, 65535);
                q.y = std::clamp(q.y, 0, 65535);
            }
            return q;
        };
        const VrPoint s = project({rec->x1, rec->y1});
        const VrPoint e = project({rec->x2, rec->y2});
        // The break vertex that ends the ceil(k / 2)-th of the k spanned pieces.
        VrPoint m;
        if (spanned % 2 == 0)
            m = VrPoint{set_.table[i + spanned / 2].x1, set_.table[i + spanned / 2].y1};
        else
            m = VrPoint{set_.table[i + (spanned - 1) / 2].x2, set_.table[i + (spanned - 1) / 2].y2};
        m = project(m);
        const std::int64_t lhs = std::int64_t(e.x - s.x) * (m.y - s.y);
        const std::int64_t rhs = std::int64_t(m.x - s.x) * (e.y - s.y);
        if (lhs < rhs) {
            std::swap(rec->startJunction, rec->endJunction);
            Pending& p = pending_[rec];
            std::swap(p.start, p.end);
            std::swap(rec->x1, rec->x2);
            std::swap(rec->y1, rec->y2);
        }
    }

    bool SameJunctionAtBothEnds(VrRecord* rec) {
        const Pending& p = pending_[rec];
        if (p.start || p.end) return p.start == p.end;
        return rec->startJunction == rec->endJunction;
    }

    void MakeRecords(VrChain* c, bool cutNow) {
        for (std::size_t i = 0; i < set_.pieces.size(); i = set_.NextPresent(i)) {
            if (!set_.pieces[i].present) continue;
            const std::size_t following = set_.NextPresent(i);
            const std::size_t spanned = following - i;
            const VrPiece& piece = set_.pieces[i];
            const VrPieceEntry& entry = set_.table[i];
            VrRecord* rec = V_Create_record(static_cast<std::uint16_t>(piece.kind));
            rec->width = static_cast<std::uint16_t>(meanWidth_);
            rec->length = static_cast<std::uint16_t>(std::min<std::uint32_t>(piece.acc.n, 65535));
            rec->x1 = entry.x1, rec->y1 = entry.y1, rec->x2 = entry.x2, rec->y2 = entry.y2;
            rec->carrierX = piece.x, rec->carrierY = piece.y;
            if (piece.kind == kVrLine)
                rec->dirX = piece.dx, rec->dirY = piece.dy;
            else
                rec->radius = piece.radius;
            rec->regres = V_Create_regres();
            *rec->regres = piece.acc;
            LinkStart(rec, c);
            const bool last = following >= set_.pieces.size();
            if (last && !cutNow && !end_.Empty()) {
                vrReplaceNodeLink(end_.trace, c, VrNodeLink{nullptr, rec});
                pending_[rec].end = end_.trace;
            } else {
                VrRecord* node = NewNodeRecord(entry.x2, entry.y2);
                node->refs[0] = rec;
                node->length = 1;
                rec->endJunction = node;
                start_ = Junction{nullptr, node};
            }
            if (piece.kind != kVrLine) Orient(rec, i, spanned);
            if (piece.kind == kVrArc && SameJunctionAtBothEnds(rec)) {
                rec->type = static_cast<std::uint16_t>((rec->type & type_bits::kLowBits) |
                                                       (kVrCircle << type_bits::kKindShift));
            }
            Append(rec);
        }
        set_.Clear();
    }

    void BlobMaterial(VrChain* c) {
        VrChain* nc = vrNewChain();
        VrTraceNode* from = start_.trace;
        nc->steps[0] = VrStep{kVrHeadStep, from->value};
        nc->startNode = from;
        vrReplaceNodeLink(from, c, nc);
        nc->next = r_->firstChain;
        if (r_->firstChain) r_->firstChain->prev = nc;
        r_->firstChain = nc;
        VrPoint pos{from->x, from->y};
        for (std::int32_t k = step_; k <= c->stepCount; ++k) {
            const VrStep& st = c->steps[k];
            const std::int32_t code = static_cast<std::uint16_t>(st.direction) & 7;
            pos.x += kVrStepDx[code];
            pos.y += kVrStepDy[code];
            if (vrHasStretchMark(st) && k < c->stepCount) {
                VrTraceNode* n = vrNewTraceNode(pos.x, pos.y, st.value & kValueBits);
                PushNodeHead(n);
                nc->endNode = n;
                vrAddNodeLink(n, nc);
                state_ = 2;
                start_ = Junction{n, nullptr};
                step_ = k + 1;
                cut_ = false;
                return;
            }
            vrAppendStep(nc, static_cast<std::int16_t>(code), st.value);
            ++nc->stepCount;
            if (code % 2 == 0) ++nc->orthogonalSteps;
        }
        state_ = -1;
        nc->endNode = c->endNode;
        vrReplaceNodeLink(c->endNode, c, nc);
    }

    // ---- phase 2
    void vrDropChain(VrChain* c) {
        vrRemoveChain(r_, c);
        if (c->prev)
            c->prev->next = c->next;
        else if (r_->firstChain == c)
            r_->firstChain = c->next;
        if (c->next) c->next->prev = c->prev;
        vrFreeChain(c);
    }

    template <typename Fn>
    static void WalkSteps(const VrChain* c, Fn fn) {
        std::int32_t x = c->startNode->x, y = c->startNode->y;
        fn(x, y, c->steps[0].value);
        for (std::int32_t k = 1; k <= c->stepCount; ++k) {
            const std::int32_t code = static_cast<std::uint16_t>(c->steps[k].direction) & 7;
            x += kVrStepDx[code];
            y += kVrStepDy[code];
            fn(x, y, c->steps[k].value);
        }
    }

    void TakeOverLinks(VrRecord* blob, VrTraceNode* node, std::vector<VrChain*>& group) {
        for (std::uint16_t k = 0; k < node->linkCount;) {
            const VrNodeLink link = node->links[k];
            if (link.chain) {
                if (!(link.chain->flags & kVisited) &&
                    vrAnalysisClass(link.chain) == analysis_class::kIrregular) {
                    link.chain->flags |= kVisited;
                    group.push_back(link.chain);
                }
                ++k;
                continue;
            }
            V_Add_topo_ref(blob, link.record);
            Resolve(link.record, node, blob);
            vrRemoveNodeLinkAt(node, k);
        }
    }

    void BlobGroups() {
        while (r_->firstChain) {
            VrChain* first = r_->firstChain;
            first->flags |= kVisited;
            std::vector<VrChain*> group{first};
            VrRecord* blob = V_Create_record(kVrBlob);
            Append(blob);
            for (std::size_t g = 0; g < group.size(); ++g)
                for (VrTraceNode* n : {group[g]->startNode, group[g]->endNode})
                    if (n) TakeOverLinks(blob, n, group);
            Group(blob, group);
        }
    }

    void Group(VrRecord* blob, std::vector<VrChain*>& group) {
        std::int32_t w = 0;
        for (const VrChain* c : group)
            WalkSteps(c, [&](std::int32_t, std::int32_t, std::uint16_t v) {
                if (!(v & kVrRampMark)) w = std::max<std::int32_t>(w, v);
            });
        blob->secondCount = static_cast<std::int16_t>(group.size());
        std::int32_t g = w;
        const std::int32_t refs = blob->refCount;
        if (refs == 2) {
            VrRecord* a = V_Get_topo_ref(blob, 0);
            VrRecord* b = V_Get_topo_ref(blob, 1);
            if (VrKind(a) != kVrCurve && VrKind(b) != kVrCurve && a->regres && b->regres) {
                VrRegres sum;
                vrRegresAdd(a->regres, b->regres, &sum);
                VrLineFit fit{};
                if (vrUnsignedCode(vrRegresDirection(&sum, fit_flags::kDeviation, &fit)) >
                    kVrLineDeviation)
                    g = w * kThinGroupPercent / 100;
            }
        }
        blob->width = static_cast<std::uint16_t>(w);
        std::int64_t sx = 0, sy = 0, n = 0;
        for (const VrChain* c : group)
            WalkSteps(c, [&](std::int32_t x, std::int32_t y, std::uint16_t v) {
                if (v == w) sx += x, sy += y, ++n;
            });
        if (n) {
            blob->centreX = static_cast<std::int32_t>(sx / n);
            blob->centreY = static_cast<std::int32_t>(sy / n);
        } else {
            blob->centreX = group[0]->startNode->x;
            blob->centreY = group[0]->startNode->y;
        }
        std::int32_t widest = 0, narrowest = 65535;
        for (std::int32_t k = 0; k < refs; ++k) {
            const VrRecord* ref = V_Get_topo_ref(blob, k);
            widest = std::max<std::int32_t>(widest, ref->width);
            narrowest = std::min<std::int32_t>(narrowest, ref->width);
        }
        bool shapes;
        if (refs >= 1 && refs <= 8)
            shapes = refs <= 2 ? g > widest + 10 : g > 2 * widest;
        else
            shapes = w >= 15;
        if (!shapes) {
            for (VrChain* c : group) vrDropChain(c);
            return;
        }
        bool raise = false;
        if (refs >= 1 && refs <= 8 && g <= 2 * widest) {
            if (refs == 1)
                raise = true;
            else if (refs == 2 && narrowest > 0)
                raise = (narrowest / 2 + g) / narrowest < 2;
        }
        Paint(blob, group, raise);
    }

    // Row spans of a painted blob, each row's spans sorted by column and kept apart.
    struct VrSpanSet {
        std::int32_t firstRow = 0;
        std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> rows;
    };

    // Adds span [a, b] to row y, merging it with the spans it touches or overlaps.
    static void PRTITION2(VrSpanSet& set, std::int32_t y, std::int32_t a, std::int32_t b) {
        try {
            AddSpan(set, y, a, b);
        } catch (const std::bad_alloc&) {
            vrFailMemory("vrcadvtr", __LINE__, "PRTITION2 - Insufficient memory");
        }
    }

    static void AddSpan(VrSpanSet& set, std::int32_t y, std::int32_t a, std::int32_t b) {
        if (y < set.firstRow || y >= set.firstRow + static_cast<std::int32_t>(set.rows.size()))
            return;
        auto& row = set.rows[y - set.firstRow];
        std::size_t p = 0;
        while (p < row.size() && row[p].second + 1 < a) ++p;
        if (p == row.size()) {
            row.push_back({a, b});
            return;
        }
        if (b < row[p].first - 1) {
            row.insert(row.begin() + p, {a, b});
            return;
        }
        row[p].first = std::min(row[p].first, a);
        row[p].second = std::max(row[p].second, b);
        while (p + 1 < row.size() && row[p + 1].first - 1 <= row[p].second) {
            row[p].second = std::max(row[p].second, row[p + 1].second);
            row.erase(row.begin() + p + 1);
        }
    }

    static void PaintDisk(VrSpanSet& set, std::int32_t x, std::int32_t y, std::int32_t r) {
        std::int32_t d = -r, i = -1, j = r, a = -2, b = 2 * r;
        do {
            ++i;
            d += a + 1;
            a += 2;
            if (d > 0) {
                --j;
                d += 2 - b;
                b -= 2;
            }
            PRTITION2(set, y + i, x - j, x + j);
            PRTITION2(set, y + j, x - i, x + i);
            PRTITION2(set, y - i, x - j, x + j);
            PRTITION2(set, y - j, x - i, x + i);
        } while (i + 1 < j);
    }

    void Paint(VrRecord* blob, std::vector<VrChain*>& group, bool raise) {
        std::int32_t lo = 65535, hi = 0;
        auto radius = [](std::uint16_t v) { return std::int32_t(std::int16_t((v + 5) / 10 - 1)); };
        for (const VrChain* c : group)
            WalkSteps(c, [&](std::int32_t, std::int32_t y, std::uint16_t v) {
                if (v & kVrRampMark) return;
                lo = std::min(lo, y - radius(v));
                hi = std::max(hi, y + radius(v));
            });
        VrSpanSet set;
        set.firstRow = lo;
        set.rows.resize(hi >= lo ? hi - lo + 1 : 0);
        for (VrChain* c : group) {
            WalkSteps(c, [&](std::int32_t x, std::int32_t y, std::uint16_t v) {
                if (v & kVrRampMark) return;
                const std::int32_t r = radius(v);
                if (r > 0) PaintDisk(set, x, y, r);
            });
            vrDropChain(c);
        }
        std::int64_t area = 0;
        for (const auto& row : set.rows)
            for (const auto& s : row) area += s.second - s.first + 1;
        blob->length = static_cast<std::uint16_t>(std::min<std::int64_t>(area, 65535));
        Outlines(blob, set, raise);
    }

    // Takes one column of spans out of the set: the first span of the first row that has one,
    // then in each following row the first span that overlaps the previous one, at most
    // kMaxColumnRows rows. Returns the number of rows taken (0 when the set is empty).
    static std::size_t vrTakeSpanColumn(VrSpanSet& set, std::vector<std::uint16_t>& lx,
                                        std::vector<std::uint16_t>& rx,
                                        std::vector<std::uint16_t>& rows, std::int64_t& area) {
        std::size_t y = 0;
        while (y < set.rows.size() && set.rows[y].empty()) ++y;
        if (y == set.rows.size()) return 0;
        auto span = set.rows[y].front();
        set.rows[y].erase(set.rows[y].begin());
        for (;;) {
            lx.push_back(static_cast<std::uint16_t>(span.first));
            rx.push_back(static_cast<std::uint16_t>(span.second));
            rows.push_back(static_cast<std::uint16_t>(set.firstRow + y));
            area += span.second - span.first + 1;
            if (++y >= set.rows.size() || rows.size() >= kMaxColumnRows) break;
            auto& row = set.rows[y];
            auto it = std::find_if(row.begin(), row.end(),
                                   [&](const auto& s) { return s.second >= span.first; });
            if (it == row.end() || it->first > span.second) break;
            span = *it;
            row.erase(it);
        }
        return rows.size();
    }

    void Outlines(VrRecord* blob, VrSpanSet& set, bool raise) {
        for (;;) {
            std::vector<std::uint16_t> lx, rx, rows;
            std::int64_t area = 0;
            if (vrTakeSpanColumn(set, lx, rx, rows, area) == 0) return;
            if (rows.size() < 2) continue;
            std::vector<VrPieceEntry> left, right;
            for (std::int32_t tol = 1;; ++tol) {
                vrMakePieces(left, lx, rows, tol);
                vrMakePieces(right, rx, rows, tol);
                if (static_cast<std::int32_t>(left.size() + right.size()) + 2 < kOutlinePoints)
                    break;
            }
            VrBlobShape* shape = FILLRCG(blob, left, right, area);
            if (raise)
                shape->shapeClass = shape->shapeClass == shape_class::kDisk
                                        ? shape_class::kNarrowDisk
                                        : shape_class::kNarrowPolygon;
            VrBlobShape** tail = &blob->shapes;
            while (*tail) tail = &(*tail)->next;
            *tail = shape;
        }
    }

    static std::int64_t Cross(VrPoint a, VrPoint b) {
        return std::int64_t(a.x) * b.y - std::int64_t(a.y) * b.x;
    }

    static bool Bulges(const std::vector<VrPieceEntry>& t, bool outwardLeft) {
        const VrPoint s{t.front().x1, t.front().y1}, e{t.back().x2, t.back().y2};
        const VrPoint c{t[t.size() / 2].x1, t[t.size() / 2].y1};
        const std::int64_t cross = Cross({e.x - s.x, e.y - s.y}, {c.x - s.x, c.y - s.y});
        return outwardLeft ? cross > 0 : cross < 0;
    }

    VrBlobShape* FILLRCG(const VrRecord* blob, const std::vector<VrPieceEntry>& left,
                         const std::vector<VrPieceEntry>& right, std::int64_t area) {
        std::int32_t minX = 65535, maxX = 0;
        for (const VrPieceEntry& e : left) minX = std::min<std::int32_t>({minX, e.x1, e.x2});
        for (const VrPieceEntry& e : right) maxX = std::max<std::int32_t>({maxX, e.x1, e.x2});
        const std::int32_t width = maxX - minX + 1;
        const std::int32_t height = left.back().y2 - right.front().y1 + 1;
        bool disk = false;
        if (width > 0 && height > 0 && area > 0 && left.size() >= 3 && right.size() >= 3) {
            const std::int64_t fill = area * 100 / (std::int64_t(width) * height);
            const std::int32_t aspect = 10 * std::max(width, height) / std::min(width, height);
            double perimeter = 0;
            for (const auto* t : {&left, &right})
                for (const VrPieceEntry& e : *t)
                    perimeter += std::trunc(std::hypot(double(e.x2) - e.x1, double(e.y2) - e.y1));
            perimeter += (std::int32_t(right.front().x1) - left.front().x1) +
                         (std::int32_t(right.back().x2) - left.back().x2);
            const auto roundness = static_cast<std::int64_t>(perimeter * perimeter / area + 0.5);
            disk = aspect < 12 && fill >= 75 && fill <= 85 && Bulges(left, true) &&
                   Bulges(right, false) && roundness >= 10 && roundness <= 13;
        }
        if (disk) {
            VrBlobShape* shape = vrCreateBlobShape(shape_class::kDisk, 3, kFillNoMemory);
            shape->words[0] = static_cast<std::uint16_t>(blob->centreX);
            shape->words[1] = static_cast<std::uint16_t>(blob->centreY);
            shape->words[2] = static_cast<std::uint16_t>((blob->width + 5) / 10);
            return shape;
        }
        const std::uint32_t points = static_cast<std::uint32_t>(left.size() + right.size() + 2);
        VrBlobShape* shape =
            vrCreateBlobShape(shape_class::kPolygon, 2 * points + 1, kFillNoMemory);
        shape->pointCount = static_cast<std::uint16_t>(points);
        std::uint16_t* w = shape->words;
        for (const VrPieceEntry& e : left) *w++ = e.x1, *w++ = e.y1;
        *w++ = left.back().x2, *w++ = left.back().y2;
        for (auto it = right.rbegin(); it != right.rend(); ++it) *w++ = it->x2, *w++ = it->y2;
        *w++ = right.front().x1, *w++ = right.front().y1;
        *w = kVrShapeEnd;
        return shape;
    }

    // ---- phase 3 and 4
    void Junctions() {
        for (VrTraceNode* n = r_->firstNode; n;) {
            VrTraceNode* next = n->next;
            VrRecord* blob = V_Create_record(kVrBlob);
            blob->centreX = n->x, blob->centreY = n->y;
            blob->width = n->value & kValueBits;
            Append(blob);
            for (std::uint16_t k = 0; k < n->linkCount; ++k) {
                VrRecord* rec = n->links[k].record;
                if (!rec) continue;
                V_Add_topo_ref(blob, rec);
                Resolve(rec, n, blob);
            }
            const std::int32_t radius = ((n->value & kValueBits) + 5) / 10;
            if (n->linkCount == 0 && radius >= 2) {
                VrBlobShape* shape = vrCreateBlobShape(shape_class::kDisk, 3);
                shape->words[0] = static_cast<std::uint16_t>(n->x);
                shape->words[1] = static_cast<std::uint16_t>(n->y);
                shape->words[2] = static_cast<std::uint16_t>(radius);
                blob->shapes = shape;
            }
            kx::vrFree(n->links);
            kx::vrFree(n);
            n = next;
        }
        r_->firstNode = nullptr;
    }

    void ClosedArcs() {
        for (VrRecord* rec = header_->chains[kVrArc]; rec;) {
            VrRecord* next = rec->next;
            if (rec->startJunction == rec->endJunction &&
                vrSideOfLine({rec->carrierX, rec->carrierY}, {rec->x2, rec->y2},
                             {rec->x1, rec->y1})) {
                Unlink(rec);
                rec->type = static_cast<std::uint16_t>((rec->type & type_bits::kLowBits) |
                                                       (kVrCircle << type_bits::kKindShift));
                Append(rec);
            }
            rec = next;
        }
    }

    void Unlink(VrRecord* rec) {
        const std::uint16_t kind = VrKind(rec);
        if (rec->prev)
            rec->prev->next = rec->next;
        else
            header_->chains[kind] = rec->next;
        if (rec->next)
            rec->next->prev = rec->prev;
        else
            tails_[kind] = rec->prev;
        rec->prev = rec->next = nullptr;
    }

    VrTraceResult* r_;
    std::int32_t small_size_;
    bool map_;
    VrObjectHeader* header_ = nullptr;
    bool small_ = false;
    std::int32_t tolerance_ = 2;
    VrRecord* tails_[kVrKindCount] = {};
    std::unordered_map<VrRecord*, Pending> pending_;
    // Phase 1 state.
    std::int16_t state_ = -1;
    Junction start_, end_;
    std::int32_t step_ = 1;
    bool cut_ = false;
    std::int32_t meanWidth_ = 0, sum_ = 0, count_ = 0;
    VrPoint pos_{}, prev_pos_{};
    std::vector<std::uint16_t> xs_, ys_;
    VrPieceSet set_;  // the pieces of the sub-chain in work
};

}  // namespace

VrObjectHeader* vrCadVectorizer(VrTraceResult* result, const VrRecogParam* parameters) {
    try {
        VrVectorizerWork v(result, parameters, false);
        return v.Run();
    } catch (const std::bad_alloc&) {
        vrFailMemory("vrcadvtr", __LINE__, "vrCadVectorizer - Insufficient memory");
    }
}

VrObjectHeader* vrMapVectorizer(VrTraceResult* result, const VrRecogParam* parameters) {
    try {
        VrVectorizerWork v(result, parameters, true);
        return v.Run();
    } catch (const std::bad_alloc&) {
        vrFailMemory("vrmapvtr", __LINE__, "vrMapVectorizer - Insufficient memory");
    }
}

}  // namespace zun::cr2vlib
