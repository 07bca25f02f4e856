// The toolkit heap, private heaps and item pools; see toolkit_heap.h.
#include "toolkit/kestrix/picture/toolkit_heap.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

constexpr const char* kToolkitHeapName = "ToolkitHeapOpen";
// Each toolkit heap block starts with its size, in a prefix that keeps the block 16-aligned, so
// that a block can be grown without asking the heap for its size.
constexpr std::size_t kSizePrefix = 16;

struct HeapState {
    HeapHandle toolkitHeap = nullptr;
};

HeapState& State() {
    static HeapState state;
    return state;
}

std::uint8_t*& BlockLink(std::uint8_t* block) {
    return *reinterpret_cast<std::uint8_t**>(block);
}
void*& ItemLink(void* item) {
    return *static_cast<void**>(item);
}

}  // namespace

bool ToolkitHeapOpen() {
    if (State().toolkitHeap == nullptr)
        State().toolkitHeap = HeapCreateChecked(0, kToolkitHeapName);
    return State().toolkitHeap != nullptr;
}

void ToolkitHeapClose() {
    HeapDestroyChecked(State().toolkitHeap);
    State().toolkitHeap = nullptr;
}

HeapHandle ToolkitHeap() {
    ToolkitHeapOpen();
    return State().toolkitHeap;
}

bool ToolkitHeapIsOpen() {
    return State().toolkitHeap != nullptr;
}

void* ToolkitAlloc(std::size_t bytes) {
    HeapHandle heap = ToolkitHeap();
    if (heap == nullptr || bytes > std::numeric_limits<std::size_t>::max() - kSizePrefix)
        return nullptr;
    auto* raw = static_cast<std::uint8_t*>(heap->Allocate(kSizePrefix + bytes));
    if (raw == nullptr) return nullptr;
    std::memcpy(raw, &bytes, sizeof bytes);
    return raw + kSizePrefix;
}

void* ToolkitCalloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    void* block = ToolkitAlloc(count * size);
    if (block != nullptr) std::memset(block, 0, count * size);
    return block;
}

void* ToolkitRealloc(void* block, std::size_t bytes) {
    if (block == nullptr) return ToolkitAlloc(bytes);
    std::size_t old = 0;
    std::memcpy(&old, static_cast<std::uint8_t*>(block) - kSizePrefix, sizeof old);
    void* grown = ToolkitAlloc(bytes);
    if (grown == nullptr) return nullptr;
    std::memcpy(grown, block, old < bytes ? old : bytes);
    ToolkitFree(block);
    return grown;
}

void ToolkitFree(void* block) {
    if (block != nullptr && State().toolkitHeap != nullptr)
        State().toolkitHeap->Free(static_cast<std::uint8_t*>(block) - kSizePrefix);
}

void* CLibraryRealloc(void* block, std::size_t bytes) {
    return std::realloc(block, bytes);
}
void CLibraryFree(void* block) {
    std::free(block);
}

HeapHandle HeapCreateChecked(std::int32_t, const char* name) {
    HeapHandle heap = new (std::nothrow) zun::os::PrivateHeap(name != nullptr ? name : "");
    if (heap == nullptr) FailTool(tool_error::kNoMemory, name);
    return heap;
}

void HeapDestroyChecked(HeapHandle heap) {
    delete heap;
}

Pool* PoolCreate(std::int32_t itemSize, const char* name) {
    HeapHandle heap = HeapCreateChecked(itemSize, name);
    if (heap == nullptr) return nullptr;
    auto* pool = static_cast<Pool*>(heap->Allocate(sizeof(Pool)));
    if (pool == nullptr) {
        HeapDestroyChecked(heap);
        return nullptr;
    }
    PoolInit(pool, static_cast<std::uint32_t>(itemSize));
    pool->heap = heap;
    return pool;
}

void PoolDelete(Pool* pool) {
    if (pool != nullptr) PoolReset(pool);
}

std::int32_t PoolInit(Pool* pool, std::uint32_t itemSize) {
    pool->heap = nullptr;
    pool->firstBlock = nullptr;
    pool->currentBlock = nullptr;
    pool->freeList = nullptr;
    pool->itemSize = static_cast<std::int32_t>(itemSize);
    pool->itemsPerBlock = static_cast<std::int32_t>(kPoolBlockPayload / itemSize);
    pool->nextIndex = pool->itemsPerBlock;
    return 1;
}

void* PoolAllocItem(Pool* pool) {
    if (pool->nextIndex < pool->itemsPerBlock) {
        void* item = pool->currentBlock + kPoolBlockLinkBytes + pool->nextIndex * pool->itemSize;
        ++pool->nextIndex;
        return item;
    }
    if (pool->freeList != nullptr) {
        void* item = pool->freeList;
        pool->freeList = ItemLink(item);
        return item;
    }
    std::uint8_t* block = PoolAddBlock(pool);
    if (block == nullptr) return nullptr;
    pool->nextIndex = 1;
    return block + kPoolBlockLinkBytes;
}

void PoolFreeItem(Pool* pool, void* item) {
    if (pool->itemSize <= static_cast<std::int32_t>(sizeof(void*))) return;
    ItemLink(item) = pool->freeList;
    pool->freeList = item;
}

std::int32_t PoolReset(Pool* pool) {
    if (pool->heap != nullptr) {
        HeapHandle heap = pool->heap;
        PoolInit(pool, static_cast<std::uint32_t>(pool->itemSize));
        HeapDestroyChecked(heap);  // the record may go with it
        return 1;
    }
    for (std::uint8_t* block = pool->firstBlock; block != nullptr;) {
        std::uint8_t* next = BlockLink(block);
        ToolkitFree(block);
        block = next;
    }
    PoolInit(pool, static_cast<std::uint32_t>(pool->itemSize));
    return 1;
}

std::uint8_t* PoolAddBlock(Pool* pool) {
    void* raw = pool->heap != nullptr ? pool->heap->AllocateLasting(kPoolBlockBytes)
                                      : ToolkitAlloc(kPoolBlockBytes);
    if (raw == nullptr) return nullptr;
    auto* block = static_cast<std::uint8_t*>(raw);
    BlockLink(block) = nullptr;
    if (pool->firstBlock == nullptr)
        pool->firstBlock = block;
    else
        BlockLink(pool->currentBlock) = block;
    pool->currentBlock = block;
    return block;
}

}  // namespace zun::kestrix
