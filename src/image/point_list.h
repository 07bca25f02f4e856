// A growable list of 2D points. Its layout is fixed (24 bytes: the point array, the grow step,
// the count and the capacity) because the warp dialog reads the lists by address. A full list
// grows by its count while it holds fewer than 4096 points, then by 4096, never by less than its
// grow step.
#pragma once

#include <cstdint>

#include "platform/cad/database_geometry.h"

class CGcPointList {
public:
    CGcPointList(int32_t initialCapacity = 0, int32_t growStep = 8);
    ~CGcPointList();
    CGcPointList(const CGcPointList&) = delete;
    CGcPointList& operator=(const CGcPointList&) = delete;

    int32_t Add(const AcGePoint2d& point);
    void InsertAt(int32_t index, const AcGePoint2d& point);
    AcGePoint2d* At(int32_t index) { return points_ + index; }
    const AcGePoint2d* At(int32_t index) const { return points_ + index; }
    void SetAt(int32_t index, const AcGePoint2d& point) { points_[index] = point; }
    void RemoveAt(int32_t index);
    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    int32_t GrowStep() const { return growStep_; }
    int32_t GrowAmount() const;
    void SetCapacity(int32_t capacity);

private:
    AcGePoint2d* points_ = nullptr;
    int32_t growStep_ = 8;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};
