// The quadtree (see vr_quadtree.h).
//
// The root's children are cells of size S, the largest power of two not above the box's larger
// side (at least the minimum cell), so the tree covers [0, 2S) from the box origin. A cell key
// names a 2 x 2 block of finest cells by its origin and a mask of the four cells; records hang on
// the nodes of the finest level in buckets of four.
#include "toolkit/cr2vlib/vr_quadtree.h"

#include <algorithm>
#include <new>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_locational.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

constexpr std::int32_t kLargestRoot = 32768;
constexpr const char* kNoMemory = "vrQuadtree - Insufficient memory";
constexpr VrKindMask kCadSegmentKinds = 0x000e;  // 1-3: lines, flat curves, arcs
constexpr VrKindMask kMapSegmentKinds = 0x03be;  // 1-5 and 7-9
constexpr std::uint32_t kMaskEvenEven = 0x80, kMaskEvenOdd = 0x40, kMaskOddEven = 0x20,
                        kMaskOddOdd = 0x10;

void FreeBuckets(VrQuadBucket* b) {
    while (b) {
        VrQuadBucket* next = b->next;
        delete b;
        b = next;
    }
}

// The node of the cell whose origin (relative to the box) is (ox, oy), made when asked.
VrQuadNode* CellNode(VrQuadtree* t, std::int32_t ox, std::int32_t oy, std::int32_t level,
                     bool make) {
    VrQuadNode* node = &t->root;
    for (std::int32_t l = 0; l <= level; ++l) {
        const std::int32_t bit = t->levelSizes[l];
        const std::int32_t child = 2 * ((ox & bit) != 0) + ((oy & bit) != 0);
        if (!node->children[child]) {
            if (!make) return nullptr;
            node->children[child] = std::make_unique<VrQuadNode>();
        }
        node = node->children[child].get();
    }
    return node;
}

template <typename Fn>
void ForEachCell(const VrQuadtree* t, std::uint32_t key, Fn fn) {
    if (key == kVrOutsideKey) return;
    const std::int32_t level = static_cast<std::int32_t>(key & 15);
    const std::int32_t size = t->levelSizes[level];
    const std::int32_t ox = static_cast<std::int32_t>(key >> 20) * t->keyUnit;
    const std::int32_t oy = static_cast<std::int32_t>((key >> 8) & 0xfff) * t->keyUnit;
    for (std::uint32_t bit : {kMaskEvenEven, kMaskEvenOdd, kMaskOddEven, kMaskOddOdd}) {
        if (!(key & bit)) continue;
        const bool oddX = bit == kMaskOddEven || bit == kMaskOddOdd;
        const bool oddY = bit == kMaskEvenOdd || bit == kMaskOddOdd;
        fn(ox + (oddX ? size : 0), oy + (oddY ? size : 0), level);
    }
}

void Compact(VrQuadBucket* b) {
    std::int16_t used = 0;
    for (std::int32_t k = 0; k < b->count; ++k)
        if (b->slots[k]) b->slots[used++] = b->slots[k];
    for (std::int32_t k = used; k < 4; ++k) b->slots[k] = nullptr;
    b->count = used;
    b->compact = 1;
}

void Place(VrQuadBucket*& head, VrRecord* r) {
    VrQuadBucket** link = &head;
    for (;;) {
        VrQuadBucket* b = *link;
        if (!b) {
            b = new VrQuadBucket;
            b->slots[0] = r;
            b->count = 1;
            *link = b;
            return;
        }
        if (b->count < 4) {
            b->slots[b->count++] = r;
            return;
        }
        if (!b->compact) {
            Compact(b);
            if (b->count < 4) {
                b->slots[b->count++] = r;
                return;
            }
        }
        link = &b->next;
    }
}

void CollectSubtree(const VrQuadNode* node, std::vector<const VrQuadBucket*>& out) {
    for (const auto& child : node->children)
        if (child) CollectSubtree(child.get(), out);
    for (const VrQuadBucket* b = node->buckets; b; b = b->next) out.push_back(b);
}

void Collect(const VrQuadNode* node, std::int32_t ox, std::int32_t oy, std::int32_t size,
             std::int32_t finest, std::int32_t minx, std::int32_t miny, std::int32_t maxx,
             std::int32_t maxy, std::vector<const VrQuadBucket*>& out) {
    if (size >= finest) {
        for (std::int32_t c = 0; c < 4; ++c) {
            const VrQuadNode* child = node->children[c].get();
            if (!child) continue;
            const std::int32_t cx = ox + ((c & 2) ? size : 0), cy = oy + ((c & 1) ? size : 0);
            if (cx > maxx || cx + size < minx || cy > maxy || cy + size < miny) continue;
            if (cx > minx && cx + size < maxx && cy > miny && cy + size < maxy)
                CollectSubtree(child, out);
            else
                Collect(child, cx, cy, size / 2, finest, minx, miny, maxx, maxy, out);
        }
    }
    for (const VrQuadBucket* b = node->buckets; b; b = b->next) out.push_back(b);
}

VrQuadtree* SegmentTree(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                        VrKindMask mask) {
    VrQuadtree* t = vrCreateQuadtree(x0, y0, x1, y1, kVrSegmentCell);
    V_Open_scan(mask, 1);
    for (VrRecord* r = V_Next_record(); r; r = V_Next_record()) {
        const std::uint32_t a = vrQuadtreePointKey(t, r->x1, r->y1);
        const std::uint32_t b = vrQuadtreePointKey(t, r->x2, r->y2);
        vrQuadtreeInsert(r, a, t);
        if (b != a) vrQuadtreeInsert(r, b, t);
    }
    V_Close_scan();
    return t;
}

}  // namespace

VrQuadNode::~VrQuadNode() {
    FreeBuckets(buckets);
}

VrQuadtree* vrCreateQuadtree(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                             std::int32_t m) {
    VrQuadtree* t = new (std::nothrow) VrQuadtree{};
    if (!t) vrFailMemory("vrquadtr", __LINE__, kNoMemory);
    t->x0 = x0, t->x1 = x1, t->y0 = y0, t->y1 = y1;
    t->width = x1 - x0, t->height = y1 - y0;
    std::int32_t s = kLargestRoot;
    while (s > m && t->width < s && t->height < s) s /= 2;
    t->rootSize = s;
    std::int32_t levels = 0;
    for (std::int32_t size = s; size >= m && levels < kVrQuadtreeMaxLevels; size /= 2)
        t->levelSizes[levels++] = size;
    if (levels == 0) t->levelSizes[levels++] = s;
    t->lastLevel = levels - 1;
    t->finest = std::max(s / 2048, m);
    t->keyUnit = 2 * (s / 4095);
    if (t->keyUnit == 0) t->keyUnit = 1;
    return t;
}

std::uint32_t vrQuadtreePointKey(const VrQuadtree* t, std::int32_t x, std::int32_t y) {
    const std::int32_t dx = x - t->x0, dy = y - t->y0;
    if (dx < 0 || dx > t->width || dy < 0 || dy > t->height) return kVrOutsideKey;
    const std::int32_t cx = dx / t->finest, cy = dy / t->finest;
    const std::int32_t ox = (cx & ~1) * t->finest, oy = (cy & ~1) * t->finest;
    const bool oddX = cx & 1, oddY = cy & 1;
    const std::uint32_t mask =
        oddX ? (oddY ? kMaskOddOdd : kMaskOddEven) : (oddY ? kMaskEvenOdd : kMaskEvenEven);
    return static_cast<std::uint32_t>(ox / t->keyUnit) << 20 |
           static_cast<std::uint32_t>(oy / t->keyUnit) << 8 | mask |
           static_cast<std::uint32_t>(t->lastLevel);
}

void vrQuadtreeInsert(VrRecord* r, std::uint32_t key, VrQuadtree* t) {
    try {
        ForEachCell(t, key, [&](std::int32_t ox, std::int32_t oy, std::int32_t level) {
            Place(CellNode(t, ox, oy, level, true)->buckets, r);
        });
    } catch (const std::bad_alloc&) {
        vrFailMemory("vrquadtr", __LINE__, kNoMemory);
    }
}

void vrQuadtreeRemove(VrRecord* r, std::uint32_t key, VrQuadtree* t) {
    ForEachCell(t, key, [&](std::int32_t ox, std::int32_t oy, std::int32_t level) {
        VrQuadNode* node = CellNode(t, ox, oy, level, false);
        if (!node) return;
        for (VrQuadBucket** link = &node->buckets; *link; link = &(*link)->next) {
            VrQuadBucket* b = *link;
            auto it = std::find(b->slots, b->slots + 4, r);
            if (it == b->slots + 4) continue;
            *it = nullptr;
            b->compact = 0;
            const bool empty = std::all_of(b->slots, b->slots + 4, [](VrRecord* s) { return !s; });
            if (empty && !b->next) {
                *link = nullptr;
                delete b;
            }
            return;
        }
    });
}

VrQuadSearch* vrQuadtreeSearch(const VrQuadtree* t, std::int32_t xa, std::int32_t ya,
                               std::int32_t xb, std::int32_t yb) {
    const std::int32_t minx = std::min(xa, xb) - t->x0, maxx = std::max(xa, xb) - t->x0;
    const std::int32_t miny = std::min(ya, yb) - t->y0, maxy = std::max(ya, yb) - t->y0;
    if (maxx < 0 || minx > t->width || maxy < 0 || miny > t->height) return nullptr;
    try {
        auto cursor = std::make_unique<VrQuadSearch>();
        Collect(&t->root, 0, 0, t->rootSize, t->finest, minx, miny, maxx, maxy, cursor->buckets);
        return cursor.release();
    } catch (const std::bad_alloc&) {
        vrFailMemory("vrquadtr", __LINE__, kNoMemory);
    }
}

VrRecord* vrQuadtreeSearchNext(VrQuadSearch* c) {
    while (c->bucket < c->buckets.size()) {
        const VrQuadBucket* b = c->buckets[c->bucket];
        while (c->slot < 4) {
            VrRecord* r = b->slots[c->slot++];
            if (r) return r;
        }
        ++c->bucket;
        c->slot = 0;
    }
    return nullptr;
}

void vrQuadtreeSearchFree(VrQuadSearch* cursor) {
    delete cursor;
}
void vrFreeQuadtree(VrQuadtree* tree) {
    // The locational read must not go on searching a tree that is gone.
    if (tree && Get_locational_quadtree() == tree) Set_locational_quadtree(nullptr);
    delete tree;
}

VrQuadtree* vrCreateCadSegmentQuadtree(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1,
                                       std::uint16_t y1) {
    return SegmentTree(x0, y0, x1, y1, kCadSegmentKinds);
}

VrQuadtree* vrCreateMapSegmentQuadtree(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1,
                                       std::uint16_t y1) {
    return SegmentTree(x0, y0, x1, y1, kMapSegmentKinds);
}

}  // namespace zun::cr2vlib
