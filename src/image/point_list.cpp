// The growable point list; see point_list.h.
#include "image/point_list.h"

#include <algorithm>
#include <new>

namespace {

constexpr int32_t kDefaultGrowStep = 8;
// A full list doubles while it holds fewer points than this (64 KB of points), then grows by it.
constexpr int32_t kDoublingLimit = 4096;

}  // namespace

static_assert(sizeof(CGcPointList) == 24, "the warp dialog reads the list by its layout");

CGcPointList::CGcPointList(int32_t initialCapacity, int32_t growStep)
    : growStep_(growStep < 1 ? kDefaultGrowStep : growStep) {
    if (initialCapacity > 0) {
        points_ = new (std::nothrow) AcGePoint2d[static_cast<size_t>(initialCapacity)];
        capacity_ = points_ ? initialCapacity : 0;
    }
}

CGcPointList::~CGcPointList() {
    delete[] points_;
}

int32_t CGcPointList::GrowAmount() const {
    int32_t growth = count_ < kDoublingLimit ? count_ : kDoublingLimit;
    growth = std::max(growth, growStep_);
    return growth == 0 ? kDefaultGrowStep : growth;
}

void CGcPointList::SetCapacity(int32_t capacity) {
    if (capacity == capacity_) return;
    AcGePoint2d* points =
        capacity > 0 ? new (std::nothrow) AcGePoint2d[static_cast<size_t>(capacity)] : nullptr;
    if (!points) {
        delete[] points_;
        points_ = nullptr;
        capacity_ = count_ = 0;
        return;
    }
    std::copy(points_, points_ + std::min(count_, capacity), points);
    delete[] points_;
    points_ = points;
    capacity_ = capacity;
    count_ = std::min(count_, capacity);
}

void CGcPointList::InsertAt(int32_t index, const AcGePoint2d& point) {
    const AcGePoint2d copy = point;  // the point may lie in the array that moves
    if (count_ >= capacity_) SetCapacity(count_ + GrowAmount());
    if (!points_ || count_ >= capacity_) return;  // the growth failed: nothing is written
    std::copy_backward(points_ + index, points_ + count_, points_ + count_ + 1);
    points_[index] = copy;
    ++count_;
}

int32_t CGcPointList::Add(const AcGePoint2d& point) {
    InsertAt(count_, point);
    return count_ - 1;
}

void CGcPointList::RemoveAt(int32_t index) {
    if (index < count_ - 1) std::copy(points_ + index + 1, points_ + count_, points_ + index);
    if (count_ > 0) --count_;
}
