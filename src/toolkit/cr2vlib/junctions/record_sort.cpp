// Sorting a chain of records by key (see record_sort.h).
//
// The records are copied into (record, key) items, the items are sorted stably and the chain is
// relinked in item order. Up to 128 items use a buffer of the module; longer chains take one from
// the OGMM pool. When the pool cannot supply it the chain is sorted in place by insertion, which
// needs no memory and gives the same order.
#include "toolkit/cr2vlib/junctions/record_sort.h"

#include <algorithm>

#include "toolkit/kestrix/picture/ogmm_pool.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

constexpr std::int32_t kModuleItems = 128;

struct SortState {
    VrSortItem items[kModuleItems];
};

SortState& State() {
    static SortState state;
    return state;
}

// An OGMM pool block, freed on every way out.
class PoolItems {
public:
    explicit PoolItems(std::uint32_t count)
        : items_(static_cast<VrSortItem*>(kx::OGMMCalloc(count, sizeof(VrSortItem)))) {}
    ~PoolItems() {
        if (items_) kx::OGMMFree(items_);
    }
    PoolItems(const PoolItems&) = delete;
    PoolItems& operator=(const PoolItems&) = delete;
    VrSortItem* get() const { return items_; }

private:
    VrSortItem* items_;
};

VrRecord* Relink(VrSortItem* items, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        items[i].record->prev = i > 0 ? items[i - 1].record : nullptr;
        items[i].record->next = i + 1 < count ? items[i + 1].record : nullptr;
    }
    return items[0].record;
}

VrRecord* SortItems(VrSortItem* items, VrRecord* first, std::int32_t count, VrSortKey key,
                    VrSortCompare compare) {
    std::int32_t i = 0;
    for (VrRecord* r = first; r; r = r->next) items[i++] = VrSortItem{r, key(r)};
    std::stable_sort(items, items + count, [compare](const VrSortItem& a, const VrSortItem& b) {
        return compare(&a, &b) < 0;
    });
    return Relink(items, count);
}

// Stable insertion sort of the chain itself, for when no item buffer can be had.
VrRecord* InsertionSort(VrRecord* first, VrSortKey key, VrSortCompare compare) {
    VrRecord* sorted = nullptr;
    VrRecord* tail = nullptr;
    for (VrRecord* r = first; r;) {
        VrRecord* next = r->next;
        const VrSortItem item{r, key(r)};
        // Walk back from the tail past every record that goes after r.
        VrRecord* after = tail;
        while (after) {
            const VrSortItem other{after, key(after)};
            if (compare(&other, &item) <= 0) break;
            after = after->prev;
        }
        r->prev = after;
        r->next = after ? after->next : sorted;
        if (r->next) r->next->prev = r;
        if (after)
            after->next = r;
        else
            sorted = r;
        if (after == tail) tail = r;
        r = next;
    }
    return sorted;
}

}  // namespace

std::int32_t vrCompareKeys(const VrSortItem* a, const VrSortItem* b) {
    if (a->key < b->key) return -1;
    return a->key > b->key ? 1 : 0;
}

VrRecord* V_Sort_list(VrRecord* first, VrSortKey key, VrSortCompare compare) {
    if (!first) return nullptr;
    std::int32_t count = 0;
    for (VrRecord* r = first; r; r = r->next) ++count;
    if (count == 1) {
        first->prev = nullptr;
        return first;
    }
    if (count == 2) {
        VrRecord* second = first->next;
        const VrSortItem a{first, key(first)};
        const VrSortItem b{second, key(second)};
        if (compare(&b, &a) >= 0) return first;
        second->prev = nullptr;
        second->next = first;
        first->prev = second;
        first->next = nullptr;
        return second;
    }
    if (count <= kModuleItems) return SortItems(State().items, first, count, key, compare);
    PoolItems pool(static_cast<std::uint32_t>(count));
    if (!pool.get()) return InsertionSort(first, key, compare);
    return SortItems(pool.get(), first, count, key, compare);
}

}  // namespace zun::cr2vlib
