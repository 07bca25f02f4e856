// The growable point list: its layout, its growth and its removals.
#include <gtest/gtest.h>

#include "image/point_list.h"

namespace {

TEST(CGcPointList, GrowsByItsCountAndAtLeastItsStep) {
    CGcPointList list(0, 0);
    EXPECT_EQ(list.GrowStep(), 8);
    EXPECT_EQ(list.Capacity(), 0);
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 5000; ++i) {
        const int32_t before = list.Capacity();
        EXPECT_EQ(list.Add(AcGePoint2d(i, -i)), i);
        if (list.Capacity() != before) capacities.push_back(list.Capacity());
    }
    EXPECT_EQ(capacities,
              (std::vector<int32_t>{8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192}));
    EXPECT_EQ(list.At(4999)->x, 4999);
    EXPECT_EQ(list.At(4999)->y, -4999);
}

TEST(CGcPointList, InsertsRemovesAndCuts) {
    CGcPointList list;
    for (int32_t i = 1; i <= 3; ++i) list.Add(AcGePoint2d(i, 0));
    list.InsertAt(0, AcGePoint2d(0, 0));
    ASSERT_EQ(list.Count(), 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(list.At(i)->x, i);
    // A point of the list itself may be inserted, even when the array moves.
    for (int32_t i = 4; i < 8; ++i) list.Add(AcGePoint2d(i, 0));
    list.InsertAt(8, *list.At(0));
    EXPECT_EQ(list.At(8)->x, 0);
    // Removing indices 0, 1, ... n - 1 empties a list of n points.
    const int32_t n = list.Count();
    for (int32_t i = 0; i < n; ++i) list.RemoveAt(i);
    EXPECT_EQ(list.Count(), 0);
    for (int32_t i = 0; i < 5; ++i) list.Add(AcGePoint2d(i, 0));
    list.SetCapacity(2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(1)->x, 1);
    list.SetCapacity(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

}  // namespace
