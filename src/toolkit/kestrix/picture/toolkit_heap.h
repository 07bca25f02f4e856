// The toolkit's memory: the toolkit heap, private named heaps and fixed-size item pools.
//
// The toolkit heap takes the short-lived records of one edit (run lists, slice pictures, bitmap
// strings, raster I/O buffers, blocks of pools without a heap of their own). The edit engine opens
// it around its outermost counted operation and closes it afterwards, which releases everything on
// it; a call made outside such an operation opens it on demand. A private heap belongs to one owner
// (a picture, a pool, a clean-up run) and is destroyed as a whole when the owner ends.
//
// A Pool hands out items of one size carved from 4096-byte blocks: bytes 0 to 7 of a block link
// to the next block, item i starts at byte 8 + i x itemSize. Freed items of more than 8 bytes are
// chained through their first 8 bytes and reused once the current block is used up. Items are not
// cleared. Single items go back to their pool, never to a heap; blocks go back only when the pool
// is reset or its heap destroyed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/private_heap.h"

namespace zun::kestrix {

using HeapHandle = zun::os::PrivateHeap*;

// ---- The toolkit heap ----

// Creates the toolkit heap when there is none; false when it cannot be created (error 1 reported
// under "ToolkitHeapOpen").
bool ToolkitHeapOpen();
// Destroys the toolkit heap and everything on it; nothing when there is none.
void ToolkitHeapClose();
// The toolkit heap, opened on demand; null only when it cannot be created.
HeapHandle ToolkitHeap();
// Whether the toolkit heap exists now.
bool ToolkitHeapIsOpen();

// n bytes from the toolkit heap, uncleared; null when refused (no report).
void* ToolkitAlloc(std::size_t bytes);
// count x size bytes from the toolkit heap, cleared; null when refused or the product overflows.
void* ToolkitCalloc(std::size_t count, std::size_t size);
// Grows or shrinks a toolkit heap block, keeping its contents up to the smaller size; a null block
// is a new one. Null when refused, the old block then unchanged.
void* ToolkitRealloc(void* block, std::size_t bytes);
// Gives a block back to the toolkit heap; null is ignored.
void ToolkitFree(void* block);
// Forwarders to the C library's reallocation and release, for blocks of the C library.
void* CLibraryRealloc(void* block, std::size_t bytes);
void CLibraryFree(void* block);

// ---- Private heaps ----

// A growable private heap; null after reporting error 1 under `name` (and setting the last error).
// The initial size is a hint only.
HeapHandle HeapCreateChecked(std::int32_t initialSize, const char* name);
// Destroys a heap and everything in it; null is ignored.
void HeapDestroyChecked(HeapHandle heap);

// ---- Pools ----

inline constexpr std::int32_t kPoolBlockBytes = 4096;
inline constexpr std::int32_t kPoolBlockLinkBytes = 8;
inline constexpr std::int32_t kPoolBlockPayload = kPoolBlockBytes - kPoolBlockLinkBytes;  // 4088

struct Pool {
    HeapHandle heap;             // heap of the blocks; null means the toolkit heap
    std::uint8_t* firstBlock;    // first block, null while the pool has none
    std::uint8_t* currentBlock;  // last block, from which new items are carved
    std::int32_t nextIndex;      // next uncarved item of currentBlock
    std::int32_t itemsPerBlock;  // 4088 / itemSize
    std::int32_t itemSize;       // bytes per item, 1 to 4088
    void* freeList;              // most recently freed item, null when none
};

// A pool on a private heap of its own, the record at the start of that heap; null on failure.
Pool* PoolCreate(std::int32_t itemSize, const char* name);
// PoolReset when not null; for a PoolCreate pool this destroys the heap and the record with it.
void PoolDelete(Pool* pool);
// Empties the record for items of `itemSize` bytes; heap null. Returns 1.
std::int32_t PoolInit(Pool* pool, std::uint32_t itemSize);
// An item, or null when a new block is needed and refused (no report).
void* PoolAllocItem(Pool* pool);
// Puts an item on the free list (items of more than 8 bytes; smaller ones are dropped).
void PoolFreeItem(Pool* pool, void* item);
// Releases every block. With a heap of its own the heap is destroyed (and the record with it when
// it lives there); without one the blocks go back to the toolkit heap and the pool stays usable.
// Returns non-zero on success.
std::int32_t PoolReset(Pool* pool);
// Internal step of PoolAllocItem: chains a new block; null when refused.
std::uint8_t* PoolAddBlock(Pool* pool);

}  // namespace zun::kestrix
