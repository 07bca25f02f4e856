// Sorting a chain of records (linked through prev and next) by an integer key.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

struct VrSortItem {
    VrRecord* record;
    std::int32_t key;
};

using VrSortKey = std::int32_t (*)(const VrRecord* record);
// Negative when a goes before b, positive when after, 0 when equal.
using VrSortCompare = std::int32_t (*)(const VrSortItem* a, const VrSortItem* b);

// The comparator of ascending keys: -1, 0 or 1.
std::int32_t vrCompareKeys(const VrSortItem* a, const VrSortItem* b);

// Sorts the chain that starts at `first` in the comparator's order, keeping the order of equal
// keys, and returns its new head (null for a null chain). The head's prev and the tail's next
// become null.
VrRecord* V_Sort_list(VrRecord* first, VrSortKey key, VrSortCompare compare);

}  // namespace zun::cr2vlib
