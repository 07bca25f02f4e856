// The toolkit heap, item pools and the OGMM pool.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/os/private_heap.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"

namespace zun::kestrix {
namespace {

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

TEST(Pool, CarvesItemsFromBlocksThenReusesFreedOnes) {
    Pool pool;
    PoolInit(&pool, 128);
    EXPECT_EQ(pool.itemsPerBlock, 31);
    void* first = PoolAllocItem(&pool);
    EXPECT_EQ(Address(first), Address(pool.firstBlock) + 8);
    EXPECT_EQ(Address(PoolAllocItem(&pool)), Address(first) + 128);
    PoolFreeItem(&pool, first);
    for (int i = 2; i < 31; ++i) EXPECT_NE(PoolAllocItem(&pool), first);  // room left in block
    EXPECT_EQ(PoolAllocItem(&pool), first);  // block full: the freed item
    void* next = PoolAllocItem(&pool);       // a second block
    EXPECT_EQ(Address(next), Address(pool.currentBlock) + 8);
    EXPECT_NE(pool.currentBlock, pool.firstBlock);
    EXPECT_EQ(PoolReset(&pool), 1);
    EXPECT_EQ(pool.firstBlock, nullptr);
    EXPECT_NE(PoolAllocItem(&pool), nullptr);
    PoolReset(&pool);
}

TEST(Pool, SmallItemsAreNotReused) {
    Pool pool;
    PoolInit(&pool, 8);
    void* item = PoolAllocItem(&pool);
    PoolFreeItem(&pool, item);
    EXPECT_EQ(pool.freeList, nullptr);
    EXPECT_NE(PoolAllocItem(&pool), item);
    PoolReset(&pool);
}

TEST(Pool, CreatedPoolsLiveOnTheirOwnHeap) {
    Pool* pool = PoolCreate(16, "PickAndMoveObject");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->itemsPerBlock, 255);
    for (int i = 0; i < 1000; ++i) ASSERT_NE(PoolAllocItem(pool), nullptr);
    PoolDelete(pool);  // the heap and the record go together
    PoolDelete(nullptr);
    HeapDestroyChecked(nullptr);
}

TEST(Pool, ARefusedBlockLeavesThePoolUnchanged) {
    Pool pool;
    PoolInit(&pool, 64);
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(PoolAllocItem(&pool), nullptr);
    zun::os::FailNthHeapAllocation(0);
    EXPECT_EQ(pool.firstBlock, nullptr);
    EXPECT_NE(PoolAllocItem(&pool), nullptr);
    PoolReset(&pool);
}

std::int32_t reportedCode = 0;
std::string reportedName;

TEST(ReportToolError, PassesCodeAndNameToTheObserver) {
    SetToolErrorObserver([](std::int32_t code, const char* name) {
        reportedCode = code;
        reportedName = name;
    });
    HeapHandle heap = HeapCreateChecked(0, "Deskew");
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->Name(), "Deskew");
    HeapDestroyChecked(heap);
    SetToolLastError(3);
    EXPECT_EQ(ReportToolError(7, "rastFreeImage"), 7);
    EXPECT_EQ(reportedName, "rastFreeImage");
    EXPECT_EQ(reportedCode, 7);
    EXPECT_EQ(ToolLastError(), 3);  // the hook leaves the last error alone
    SetToolErrorObserver(nullptr);
}

TEST(ToolkitHeap, OpensOnDemandAndReleasesEverythingWhenClosed) {
    ToolkitHeapClose();
    EXPECT_FALSE(ToolkitHeapIsOpen());
    void* block = ToolkitCalloc(10, 10);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(ToolkitHeapIsOpen());
    EXPECT_EQ(ToolkitHeap()->BlockCount(), 1u);
    EXPECT_EQ(ToolkitCalloc(SIZE_MAX / 2, 4), nullptr);
    static_cast<std::uint8_t*>(block)[99] = 7;
    auto* grown = static_cast<std::uint8_t*>(ToolkitRealloc(block, 5000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[99], 7);
    EXPECT_EQ(ToolkitHeap()->BlockCount(), 1u);
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(ToolkitRealloc(grown, 9000), nullptr);
    zun::os::FailNthHeapAllocation(0);
    EXPECT_EQ(grown[99], 7);
    ToolkitHeapClose();
    EXPECT_FALSE(ToolkitHeapIsOpen());
}

class OGMMPool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ZUN_initOGMMPool(), 1); }
    void TearDown() override { OGMMDestroyPool(); }
};

TEST_F(OGMMPool, CarvesAlignedBlocksOneAfterAnother) {
    auto* a = static_cast<std::uint8_t*>(OGMMAlloc(24));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Address(a) % 8, 0u);
    EXPECT_EQ(static_cast<std::uint8_t*>(OGMMAlloc(24)), a + 24);
    auto* b = static_cast<std::uint8_t*>(OGMMAlloc(3));
    auto* c = static_cast<std::uint8_t*>(OGMMAlloc(8));
    EXPECT_EQ(c, b + 8);  // sizes round up to 8
    std::memset(c, 0x5a, 8);
    EXPECT_EQ(OGMMFree(c), 1);
    EXPECT_EQ(c[7], 0x5a);
}

TEST_F(OGMMPool, TakesANewChunkWhenTheRestIsTooSmall) {
    auto* first = static_cast<std::uint8_t*>(OGMMAlloc(200000));
    auto* second = static_cast<std::uint8_t*>(OGMMAlloc(100000));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The new chunk links to the old one.
    EXPECT_EQ(*reinterpret_cast<std::uint8_t**>(second - 8), first - 8);
    ASSERT_EQ(ZUN_initOGMMPool(), 1);  // a second init keeps the chunks
    auto* third = static_cast<std::uint8_t*>(OGMMAlloc(8));
    EXPECT_EQ(third, second + 100000);
    EXPECT_NE(OGMMAlloc(kOGMMChunkBytes - 8), nullptr);  // exactly a whole chunk
    EXPECT_EQ(OGMMFreeKey(0), 1);
    auto* fresh = static_cast<std::uint8_t*>(OGMMAlloc(8));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(*reinterpret_cast<std::uint8_t**>(fresh - 8), nullptr);
}

TEST_F(OGMMPool, OversizeRequestsGetAChunkOfTheirOwn) {
    auto* small = static_cast<std::uint8_t*>(OGMMAlloc(16));
    // An object 16000 pixels wide needs more than a chunk for its rows.
    auto* big = static_cast<std::uint8_t*>(OGMMCalloc(16000, 32));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big[511999], 0);
    EXPECT_EQ(static_cast<std::uint8_t*>(OGMMAlloc(16)), small + 16);
}

TEST_F(OGMMPool, OverflowingProductsAndRefusedHeapsGiveNull) {
    EXPECT_EQ(OGMMCalloc(0x10000, 0x10000), nullptr);
    EXPECT_EQ(vrCalloc(0x10000, 0x10000), nullptr);
    auto* record = static_cast<std::uint8_t*>(vrCalloc(3, 5));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[14], 0);
    EXPECT_EQ(vrFree(record), 1);
    zun::os::FailNthHeapAllocation(1);
    EXPECT_EQ(OGMMAlloc(kOGMMChunkBytes), nullptr);  // oversize, refused: no halving
    zun::os::FailNthHeapAllocation(0);
}

TEST_F(OGMMPool, HalvesTheChunkWhileTheHeapRefuses) {
    zun::os::FailNthHeapAllocation(1);
    auto* block = static_cast<std::uint8_t*>(OGMMAlloc(1000));
    zun::os::FailNthHeapAllocation(0);
    ASSERT_NE(block, nullptr);
    EXPECT_NE(OGMMAlloc(100000), nullptr);  // fits the half chunk of 128000 bytes
}

// Records of many sizes, small and large, allocated and freed in a random order as the vector
// stages do: every record comes cleared, aligned to 16, and keeps its bytes while it lives
// however the records freed around it are reused.
TEST_F(OGMMPool, RecordsComeClearedAndKeepTheirBytesWhileOthersAreReused) {
    struct Live {
        std::uint8_t* block;
        std::uint32_t bytes;
        std::uint8_t fill;
    };
    std::vector<Live> live;
    std::mt19937 random(3);
    for (std::int32_t step = 0; step < 20000; ++step) {
        if (!live.empty() && random() % 5 < 2) {
            const std::size_t k = random() % live.size();
            const Live record = live[k];
            for (std::uint32_t i = 0; i < record.bytes; ++i)
                ASSERT_EQ(record.block[i], record.fill) << "step " << step;
            EXPECT_EQ(vrFree(record.block), 1);
            live[k] = live.back();
            live.pop_back();
            continue;
        }
        const std::uint32_t bytes = random() % 8 == 0 ? random() % 5000 : random() % 300;
        auto* block = static_cast<std::uint8_t*>(vrCalloc(1, bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Address(block) % 16, 0u);
        for (std::uint32_t i = 0; i < bytes; ++i) ASSERT_EQ(block[i], 0) << "step " << step;
        const auto fill = static_cast<std::uint8_t>(step % 255 + 1);
        std::memset(block, fill, bytes);
        live.push_back({block, bytes, fill});
    }
    for (const Live& record : live) vrFree(record.block);
}

// Each record asked for is one allocation of the failure injection, whether it is carved, taken
// again after a free, or a heap block of its own; a refusal gives null and changes nothing else.
TEST_F(OGMMPool, EveryRecordCanBeRefused) {
    void* reused = vrCalloc(1, 40);
    vrFree(reused);
    for (const std::uint32_t bytes : {40u, 8u, 4000u}) {
        zun::os::FailNthHeapAllocation(1);
        EXPECT_EQ(vrCalloc(1, bytes), nullptr) << bytes;
        zun::os::FailNthHeapAllocation(0);
        void* record = vrCalloc(1, bytes);
        EXPECT_NE(record, nullptr) << bytes;
        vrFree(record);
    }
    EXPECT_EQ(vrCalloc(1, 40), reused);  // the refusals left the freed record waiting
}

TEST(OGMMPoolLifecycle, DestroyWithoutAPoolDoesNothing) {
    OGMMDestroyPool();
    EXPECT_FALSE(OGMMPoolExists());
    EXPECT_EQ(OGMMAlloc(8), nullptr);
}

}  // namespace
}  // namespace zun::kestrix
