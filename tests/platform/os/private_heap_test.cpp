// Private heaps: alignment, single and whole freeing, limits and injected failures.
#include "platform/os/private_heap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zun::os {
namespace {

TEST(PrivateHeap, AlignsFreesAndClears) {
    PrivateHeap heap("test");
    void* a = heap.Allocate(1);
    void* b = heap.Allocate(0);
    void* c = heap.AllocateZeroed(10, 4);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    for (void* p : {a, b, c}) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(static_cast<unsigned char*>(c)[39], 0);
    EXPECT_EQ(heap.BlockCount(), 3u);
    heap.Free(b);
    EXPECT_EQ(heap.BlockCount(), 2u);
    EXPECT_EQ(heap.BytesInUse(), 41u);
    heap.Clear();
    EXPECT_EQ(heap.BlockCount(), 0u);
    EXPECT_NE(heap.Allocate(8), nullptr);  // usable after clearing
}

TEST(PrivateHeap, RefusesBeyondItsLimitAndOnInjectedFailure) {
    PrivateHeap heap("limited", 100);
    EXPECT_NE(heap.Allocate(60), nullptr);
    EXPECT_EQ(heap.Allocate(41), nullptr);
    EXPECT_NE(heap.Allocate(40), nullptr);
    EXPECT_EQ(heap.AllocateZeroed(SIZE_MAX / 2, 4), nullptr);
    PrivateHeap other("other");
    FailNthHeapAllocation(2);
    EXPECT_NE(other.Allocate(8), nullptr);
    EXPECT_EQ(other.Allocate(8), nullptr);
    EXPECT_NE(other.Allocate(8), nullptr);
    FailNthHeapAllocation(0);
}

}  // namespace
}  // namespace zun::os
