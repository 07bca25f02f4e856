// Private heaps: alignment, single and whole freeing, limits and injected failures.
#include "platform/os/private_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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

TEST(PrivateHeap, ClearsAZeroedBlockWhateverItsMemoryHeldBefore) {
    PrivateHeap heap("reused");
    for (const std::size_t bytes : {std::size_t{48}, std::size_t{3} << 20}) {
        void* dirty = heap.Allocate(bytes);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xa5, bytes);
        heap.Free(dirty);
        auto* clean = static_cast<unsigned char*>(heap.AllocateZeroed(bytes, 1));
        ASSERT_NE(clean, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(clean) % 16, 0u);
        EXPECT_EQ(std::count(clean, clean + bytes, 0), static_cast<std::ptrdiff_t>(bytes));
    }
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

// Lasting blocks fill more than one region here; each keeps its own bytes and goes with Clear.
TEST(PrivateHeap, CarvesLastingBlocksThatKeepTheirBytesUntilCleared) {
    PrivateHeap heap("lasting");
    constexpr std::size_t kBlock = 4096;
    constexpr int kBlocks = 1100;
    std::vector<unsigned char*> blocks;
    for (int round = 0; round < 2; ++round) {
        blocks.clear();
        for (int i = 0; i < kBlocks; ++i) {
            auto* block = static_cast<unsigned char*>(heap.AllocateLasting(kBlock));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
            std::memset(block, i & 0xff, kBlock);
            blocks.push_back(block);
        }
        void* ordinary = heap.Allocate(10);
        heap.Free(ordinary);
        EXPECT_EQ(heap.BlockCount(), static_cast<std::size_t>(kBlocks));
        EXPECT_EQ(heap.BytesInUse(), kBlocks * kBlock);
        for (int i = 0; i < kBlocks; ++i)
            ASSERT_EQ(std::count(blocks[i], blocks[i] + kBlock, i & 0xff),
                      static_cast<std::ptrdiff_t>(kBlock))
                << "block " << i;
        heap.Clear();
        EXPECT_EQ(heap.BlockCount(), 0u);
    }
    PrivateHeap limited("limited", 2 * kBlock);
    EXPECT_NE(limited.AllocateLasting(kBlock), nullptr);
    EXPECT_NE(limited.AllocateLasting(kBlock), nullptr);
    EXPECT_EQ(limited.AllocateLasting(1), nullptr);
    FailNthHeapAllocation(1);
    EXPECT_EQ(heap.AllocateLasting(kBlock), nullptr);
    EXPECT_NE(heap.AllocateLasting(kBlock), nullptr);
    FailNthHeapAllocation(0);
}

}  // namespace
}  // namespace zun::os
