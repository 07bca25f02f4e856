// The polygon span walk (see polygon_edges.h).
//
// How a row is covered. Every polygon side whose two end rows differ is an edge, oriented from its
// upper to its lower end. On each row an active edge covers the columns it passes through within
// half a row of the row's centre line: from halfway back to its column on the row above to halfway
// on to its column on the row below, cut at its end points on its first and last row. The integer
// walk finds the columns with a stepper (quotient and remainder of column change over row change,
// error term starting at half the row change), so the halves are the integer halves of its steps;
// the double walk steps by the edge's slope.
//
// Parity. The active edges of a row, left to right, alternate between entering and leaving the
// polygon (even-odd). Where the outline passes through the row at a vertex, the edge ending there
// and the edge beginning there (joined directly or through sides lying within the row) are one
// crossing covering the pixels of both. Two edges that both begin or both end at a vertex (a top or
// bottom, possibly flat) do not change the parity: they are a run of their own when they lie
// outside, and nothing new inside. Runs that touch or overlap are merged, so each span is maximal.
// The order is re-sorted on every row, so crossing edges give some even-odd result, never a hang.
#include "toolkit/kestrix/geometry/polygon_edges.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "toolkit/kestrix/picture/toolkit_heap.h"

namespace zun::kestrix {

namespace {

// The integer stepper of one edge, walking its column from row to row.
struct IntStepper {
    int64_t q;  // column change per row, toward zero
    int64_t r;  // remainder of the column change
    int64_t d;  // row change
    int64_t e;  // error term
    int64_t Step(int64_t x) {
        x += q;
        e += r;
        if (e >= d) {
            ++x;
            e -= d;
        } else if (e <= -d) {
            --x;
            e += d;
        }
        return x;
    }
};

// Column values of the walk: the integer walk steps in 64 bits so that edges spanning the whole
// 32-bit range cannot overflow.
template <typename T>
struct WalkValue {
    using type = T;
};
template <>
struct WalkValue<int32_t> {
    using type = int64_t;
};

template <typename T>
struct Edge {
    using V = typename WalkValue<T>::type;
    T upperRow, upperX, lowerRow, lowerX;
    int32_t partnerUpper;  // the edge joined to this one at its upper end
    int32_t partnerLower;  // the edge joined to it at its lower end
    // Walk state.
    V x;          // column on the current row
    V previousX;  // integer walk: column on the row above
    V nextX;      // integer walk: column on the row below
    V slope;      // double walk: column change per row
    IntStepper stepper;
    // Range covered on the current row, and its events.
    V lo, hi;
    bool begins, ends, consumed;
};

template <typename T>
struct Item {
    typename WalkValue<T>::type lo, hi;
    bool toggles;
};

template <typename T>
struct Run {
    typename WalkValue<T>::type first, last;
};

template <typename T>
struct EdgeWalk {
    int32_t edgeCount;
    Edge<T>* edges;
    int32_t* byUpperRow;  // edge indices sorted by upper row
    int32_t nextToEnter;  // next entry of byUpperRow to become active
    int32_t* active;
    int32_t activeCount;
    Item<T>* items;
    Run<T>* runs;
    int32_t runCount;
    int32_t runIndex;
    T row;        // the next row to walk
    T spanRow;    // the row of the spans in `runs`
    T bottomRow;  // the bottommost vertex row
    T topRow;
    bool finished;  // the bottommost vertex row has been walked
};

template <typename T>
bool IsHorizontal(T y0, T y1) {
    return y0 == y1;
}

// How far two rows are apart, for the merge rule: runs merge when the next begins no more than one
// column after the current one ends.
template <typename V>
bool Touches(V nextFirst, V currentLast) {
    return nextFirst <= currentLast + 1;
}

// One block on the toolkit heap holds the walk and all its arrays.
template <typename T, typename List>
List* AllocateWalk(int32_t edgeCount) {
    const size_t bytes = sizeof(List) + sizeof(Edge<T>) * edgeCount +
                         sizeof(int32_t) * 2 * edgeCount + sizeof(Item<T>) * edgeCount +
                         sizeof(Run<T>) * edgeCount + 64;
    auto* base = static_cast<uint8_t*>(ToolkitAlloc(bytes));
    if (!base) return nullptr;
    auto take = [&base](size_t n) {
        uint8_t* p = base;
        base += (n + 15) & ~size_t{15};
        return p;
    };
    List* walk = new (take(sizeof(List))) List{};
    walk->edgeCount = edgeCount;
    walk->edges = reinterpret_cast<Edge<T>*>(take(sizeof(Edge<T>) * edgeCount));
    walk->byUpperRow = reinterpret_cast<int32_t*>(take(sizeof(int32_t) * edgeCount));
    walk->active = reinterpret_cast<int32_t*>(take(sizeof(int32_t) * edgeCount));
    walk->items = reinterpret_cast<Item<T>*>(take(sizeof(Item<T>) * edgeCount));
    walk->runs = reinterpret_cast<Run<T>*>(take(sizeof(Run<T>) * edgeCount));
    return walk;
}

// Makes the edges of the polygon in outline order, each knowing its neighbours at both ends; null
// when fewer than two remain, when two coincide, or when memory is short.
template <typename T, typename List>
List* BuildWalk(const T* vertices, int32_t count) {
    if (count < 2 || count > kMaxPolygonVertices) return nullptr;
    int32_t edgeCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = (i + 1) % count;
        if (!IsHorizontal(vertices[2 * i], vertices[2 * j])) ++edgeCount;
    }
    if (edgeCount < 2) return nullptr;
    List* walk = AllocateWalk<T, List>(edgeCount);
    if (!walk) return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t j = (i + 1) % count;
        const T y0 = vertices[2 * i], x0 = vertices[2 * i + 1];
        const T y1 = vertices[2 * j], x1 = vertices[2 * j + 1];
        if (IsHorizontal(y0, y1)) continue;
        Edge<T>& edge = walk->edges[n];
        std::memset(static_cast<void*>(&edge), 0, sizeof(edge));
        const int32_t previous = (n + edgeCount - 1) % edgeCount;
        const int32_t next = (n + 1) % edgeCount;
        if (y0 < y1) {
            edge.upperRow = y0, edge.upperX = x0, edge.lowerRow = y1, edge.lowerX = x1;
            edge.partnerUpper = previous, edge.partnerLower = next;
        } else {
            edge.upperRow = y1, edge.upperX = x1, edge.lowerRow = y0, edge.lowerX = x0;
            edge.partnerUpper = next, edge.partnerLower = previous;
        }
        walk->byUpperRow[n] = n;
        ++n;
    }
    Edge<T>* edges = walk->edges;
    std::sort(walk->byUpperRow, walk->byUpperRow + edgeCount, [edges](int32_t a, int32_t b) {
        const Edge<T>& ea = edges[a];
        const Edge<T>& eb = edges[b];
        if (ea.upperRow != eb.upperRow) return ea.upperRow < eb.upperRow;
        if (ea.upperX != eb.upperX) return ea.upperX < eb.upperX;
        if (ea.lowerRow != eb.lowerRow) return ea.lowerRow < eb.lowerRow;
        return ea.lowerX < eb.lowerX;
    });
    walk->topRow = edges[walk->byUpperRow[0]].upperRow;
    walk->bottomRow = edges[0].lowerRow;
    for (int32_t i = 0; i < edgeCount; ++i) {
        walk->bottomRow = std::max(walk->bottomRow, edges[i].lowerRow);
        if (i == 0) continue;
        const Edge<T>& a = edges[walk->byUpperRow[i - 1]];
        const Edge<T>& b = edges[walk->byUpperRow[i]];
        if (a.upperRow == b.upperRow && a.upperX == b.upperX && a.lowerRow == b.lowerRow &&
            a.lowerX == b.lowerX) {
            ToolkitFree(walk);
            return nullptr;
        }
    }
    walk->nextToEnter = 0;
    walk->activeCount = 0;
    walk->runCount = 0;
    walk->runIndex = 0;
    walk->row = walk->topRow;
    walk->finished = false;
    return walk;
}

// ---- the integer edge

void EnterEdge(Edge<int32_t>& edge, int32_t /*row*/) {
    const int64_t dx = static_cast<int64_t>(edge.lowerX) - edge.upperX;
    const int64_t dy = static_cast<int64_t>(edge.lowerRow) - edge.upperRow;
    edge.stepper.d = dy;
    edge.stepper.q = dx / dy;
    edge.stepper.r = dx - edge.stepper.q * dy;
    edge.stepper.e = dx < 0 ? -(dy / 2) : dy / 2;
    edge.x = edge.upperX;
    edge.previousX = edge.x;
    edge.nextX = edge.stepper.Step(edge.x);
}

void CoverRow(Edge<int32_t>& edge, int32_t row) {
    edge.begins = row == edge.upperRow;
    edge.ends = row == edge.lowerRow;
    const int64_t back = edge.begins ? edge.x : edge.x + (edge.previousX - edge.x) / 2;
    const int64_t ahead = edge.ends ? edge.x : edge.x + (edge.nextX - edge.x) / 2;
    edge.lo = std::min(back, ahead);
    edge.hi = std::max(back, ahead);
}

void AdvanceEdge(Edge<int32_t>& edge) {
    edge.previousX = edge.x;
    edge.x = edge.nextX;
    edge.nextX = edge.stepper.Step(edge.x);
}

// ---- the double edge

void EnterEdge(Edge<double>& edge, double row) {
    const double dy = edge.lowerRow - edge.upperRow;
    const double dx = edge.lowerX - edge.upperX;
    edge.slope = dy < 1.0 ? dx : dx / dy;
    edge.x = edge.upperX + edge.slope * (row - edge.upperRow);
}

void CoverRow(Edge<double>& edge, double row) {
    edge.begins = row == edge.upperRow;
    edge.ends = row == edge.lowerRow;
    const double half = edge.slope * 0.5;
    const double back = edge.begins ? edge.x : edge.x - half;
    const double ahead = edge.ends ? edge.lowerX : edge.x + half;
    const double low = std::min(edge.upperX, edge.lowerX);
    const double high = std::max(edge.upperX, edge.lowerX);
    edge.lo = std::clamp(std::min(back, ahead), low, high);
    edge.hi = std::clamp(std::max(back, ahead), low, high);
}

void AdvanceEdge(Edge<double>& edge) {
    edge.x += edge.slope;
}

// ---- jumping ahead

// The integer edge as the walk leaves it on its k-th row, without stepping through the rows
// before: after n steps the error term has gathered e0 + n r, of which every whole d (toward the
// side of the column change) has become one more column. 128 bits hold n r for any 32-bit edge.
void PositionEdge(Edge<int32_t>& edge, int64_t k) {
    EnterEdge(edge, edge.upperRow);
    IntStepper start = edge.stepper;
    start.e = edge.lowerX < edge.upperX ? -(start.d / 2) : start.d / 2;  // before any step
    auto columnAfter = [&](int64_t n, int64_t* e) {
        const __int128 t = static_cast<__int128>(start.e) + static_cast<__int128>(n) * start.r;
        __int128 carries, rest;
        if (t >= 0) {
            carries = t / start.d;
            rest = t % start.d;
        } else {
            carries = -((-t) / start.d);
            rest = -((-t) % start.d);
        }
        *e = static_cast<int64_t>(rest);
        return static_cast<int64_t>(edge.upperX + static_cast<__int128>(n) * start.q + carries);
    };
    int64_t e;
    edge.previousX = k > 0 ? columnAfter(k - 1, &e) : edge.upperX;
    edge.x = columnAfter(k, &e);
    edge.nextX = columnAfter(k + 1, &e);
    edge.stepper.e = e;
}

void PositionEdge(Edge<double>& edge, double row) {
    EnterEdge(edge, row);
}

template <typename T>
void SkipRows(EdgeWalk<T>* walk, T target) {
    if (walk->finished || !(target > walk->row)) return;
    if (target > walk->bottomRow) {
        walk->finished = true;
        walk->runCount = walk->runIndex = 0;
        return;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < walk->activeCount; ++i) {
        const int32_t e = walk->active[i];
        if (walk->edges[e].lowerRow >= target) walk->active[kept++] = e;
    }
    walk->activeCount = kept;
    while (walk->nextToEnter < walk->edgeCount &&
           walk->edges[walk->byUpperRow[walk->nextToEnter]].upperRow <= target) {
        const int32_t e = walk->byUpperRow[walk->nextToEnter++];
        if (walk->edges[e].lowerRow >= target) walk->active[walk->activeCount++] = e;
    }
    for (int32_t i = 0; i < walk->activeCount; ++i) {
        Edge<T>& edge = walk->edges[walk->active[i]];
        if constexpr (std::is_same_v<T, int32_t>) {
            PositionEdge(edge, static_cast<int64_t>(target) - edge.upperRow);
        } else {
            PositionEdge(edge, target);
        }
    }
    walk->row = target;
    walk->runCount = walk->runIndex = 0;
}

// ---- one row

template <typename T>
void UpdateActiveEdges(EdgeWalk<T>* walk) {
    const T row = walk->row;
    int32_t kept = 0;
    for (int32_t i = 0; i < walk->activeCount; ++i) {
        const int32_t e = walk->active[i];
        if (walk->edges[e].lowerRow >= row) walk->active[kept++] = e;
    }
    walk->activeCount = kept;
    while (walk->nextToEnter < walk->edgeCount &&
           walk->edges[walk->byUpperRow[walk->nextToEnter]].upperRow <= row) {
        const int32_t e = walk->byUpperRow[walk->nextToEnter++];
        Edge<T>& edge = walk->edges[e];
        if (edge.lowerRow < row) continue;
        EnterEdge(edge, row);
        walk->active[walk->activeCount++] = e;
    }
}

// Turns the active edges into crossing items, sorted left to right.
template <typename T>
int32_t CollectItems(EdgeWalk<T>* walk) {
    Edge<T>* edges = walk->edges;
    for (int32_t i = 0; i < walk->activeCount; ++i) {
        Edge<T>& edge = edges[walk->active[i]];
        CoverRow(edge, walk->row);
        edge.consumed = false;
    }
    // The active edges stay ordered from row to row (left to right for a simple polygon), so this
    // insertion sort, and the one of the items below, costs one pass on most rows.
    int32_t* active = walk->active;
    for (int32_t i = 1; i < walk->activeCount; ++i) {
        const int32_t moving = active[i];
        int32_t j = i;
        while (j > 0 && edges[active[j - 1]].lo > edges[moving].lo) {
            active[j] = active[j - 1];
            --j;
        }
        active[j] = moving;
    }
    int32_t count = 0;
    for (int32_t i = 0; i < walk->activeCount; ++i) {
        Edge<T>& edge = edges[walk->active[i]];
        if (edge.consumed) continue;
        edge.consumed = true;
        Item<T> item = {edge.lo, edge.hi, true};
        if (edge.begins || edge.ends) {
            Edge<T>& partner = edges[edge.begins ? edge.partnerUpper : edge.partnerLower];
            if (!partner.consumed && (partner.begins || partner.ends) &&
                partner.lowerRow >= walk->row && partner.upperRow <= walk->row) {
                partner.consumed = true;
                item.lo = std::min(item.lo, partner.lo);
                item.hi = std::max(item.hi, partner.hi);
                item.toggles = edge.begins != partner.begins;
            }
        }
        walk->items[count++] = item;
    }
    Item<T>* items = walk->items;
    for (int32_t i = 1; i < count; ++i) {
        const Item<T> moving = items[i];
        int32_t j = i;
        while (j > 0 && (items[j - 1].lo > moving.lo ||
                         (items[j - 1].lo == moving.lo && items[j - 1].hi > moving.hi))) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = moving;
    }
    return count;
}

template <typename T, typename V>
void AddRun(EdgeWalk<T>* walk, V first, V last) {
    Run<T>* runs = walk->runs;
    int32_t& n = walk->runCount;
    if (n > 0 && Touches(first, runs[n - 1].last)) {
        runs[n - 1].last = std::max(runs[n - 1].last, last);
        return;
    }
    runs[n++] = {first, last};
}

// Pairs the items by parity into runs and merges those that touch.
template <typename T>
void WalkRow(EdgeWalk<T>* walk) {
    UpdateActiveEdges(walk);
    const int32_t count = CollectItems(walk);
    walk->runCount = 0;
    walk->runIndex = 0;
    bool inside = false;
    typename WalkValue<T>::type first = 0, last = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Item<T>& item = walk->items[i];
        if (!inside) {
            if (item.toggles) {
                inside = true;
                first = item.lo;
                last = item.hi;
            } else {
                AddRun(walk, item.lo, item.hi);
            }
            continue;
        }
        last = std::max(last, item.hi);
        if (item.toggles) {
            inside = false;
            AddRun(walk, first, last);
        }
    }
    if (inside) AddRun(walk, first, last);
    for (int32_t i = 0; i < walk->activeCount; ++i) {
        Edge<T>& edge = walk->edges[walk->active[i]];
        if (!edge.ends) AdvanceEdge(edge);
    }
    walk->spanRow = walk->row;
    if (walk->row >= walk->bottomRow || walk->row + 1 > walk->bottomRow) {
        walk->finished = true;
    } else {
        walk->row = walk->row + 1;
    }
}

template <typename T>
int NextSpan(EdgeWalk<T>* walk, T* row, T* first, T* last) {
    while (walk->runIndex >= walk->runCount) {
        if (walk->finished) return 0;
        WalkRow(walk);
    }
    const Run<T>& run = walk->runs[walk->runIndex++];
    *row = walk->spanRow;
    *first = static_cast<T>(run.first);
    *last = static_cast<T>(run.last);
    return 1;
}

}  // namespace

struct PolygonEdgeList : EdgeWalk<int32_t> {};
struct dblPolygonEdgeList : EdgeWalk<double> {};

PolygonEdgeList* BuildPolygonEdges(const int32_t* vertices, int32_t count) {
    return BuildWalk<int32_t, PolygonEdgeList>(vertices, count);
}

int NextPolygonSpan(PolygonEdgeList* list, int32_t* row, int32_t* firstColumn,
                    int32_t* lastColumn) {
    return NextSpan<int32_t>(list, row, firstColumn, lastColumn);
}

void FreePolygonEdges(PolygonEdgeList* list) {
    ToolkitFree(list);
}

void SkipPolygonRowsTo(PolygonEdgeList* list, int32_t row) {
    SkipRows<int32_t>(list, row);
}

dblPolygonEdgeList* dblBuildPolygonEdges(const double* vertices, int32_t count) {
    return BuildWalk<double, dblPolygonEdgeList>(vertices, count);
}

int dblNextPolygonSpan(dblPolygonEdgeList* list, double* row, double* firstColumn,
                       double* lastColumn) {
    return NextSpan<double>(list, row, firstColumn, lastColumn);
}

void dblFreePolygonEdges(dblPolygonEdgeList* list) {
    ToolkitFree(list);
}

void dblSkipPolygonRowsThrough(dblPolygonEdgeList* list, double row) {
    // The walk stays on its grid of rows: the topmost vertex row plus whole steps.
    if (list->finished || !(row >= list->row)) return;
    SkipRows<double>(list, list->row + std::floor(row - list->row) + 1);
}

}  // namespace zun::kestrix
