// The OGMM pool: chunked allocation of a run's small records; see ogmm_pool.h.
//
// A chunk is a block of the pool heap whose first 8 bytes link it to the chunk taken before it;
// records are carved from byte 8 onward, each at the position where the previous one ended, with
// every size rounded up to 8 so that records holding pointers stay aligned. When a record does not
// fit the rest of the current chunk a new chunk is taken (the rest is never used); the request is
// halved while the heap refuses, down to the smallest chunk that still holds the record. A record
// larger than a chunk gets a chunk of exactly its size, chained like the others, and the current
// chunk stays current.
//
// The blocks of vrCalloc are records that the vector stages allocate and free one at a time, a
// great many of a few sizes (frame rows, canvas runs, trace nodes, chains, step blocks, vector
// records). Each block is preceded by a tag of 16 bytes holding its size class, in 16 bytes, or
// kOwnHeapBlock. A block of up to kSmallBlockBytes is carved from a slab of the pool heap and,
// once freed, waits on its class's free list for the next request of that class; a larger one is
// a heap block of its own. Slabs go with the pool heap. Every request counts as one allocation of
// the heap's failure injection, as it did when each block was a heap block of its own.
#include "toolkit/kestrix/picture/ogmm_pool.h"

#include <array>
#include <cstring>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZUN_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define ZUN_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define ZUN_POISON(address, bytes) ((void)(address), (void)(bytes))
#define ZUN_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

#include "platform/os/private_heap.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"

namespace zun::kestrix {

namespace {

constexpr const char* kPoolHeapName = "ZUN_initOGMMPool";

constexpr std::uint64_t kTagBytes = 16;
constexpr std::uint64_t kClassBytes = 16;
constexpr std::uint64_t kSmallBlockBytes = 1024;
constexpr std::uint64_t kClasses = kSmallBlockBytes / kClassBytes;
constexpr std::uint64_t kSlabBytes = 65536;
constexpr std::uint64_t kOwnHeapBlock = std::numeric_limits<std::uint64_t>::max();

// A freed small block on its class's list; the link lies where the block's bytes were.
struct FreeBlock {
    FreeBlock* next;
};

struct OGMMState {
    HeapHandle heap = nullptr;
    std::uint8_t* position = nullptr;  // next free byte of the current chunk
    std::uint8_t* chunkEnd = nullptr;  // first byte after the current chunk
    std::uint8_t* chain = nullptr;     // most recently taken chunk
    // vrCalloc's small blocks: the free list of each class (index 1 .. kClasses) and the part
    // of the current slab not yet carved.
    std::array<FreeBlock*, kClasses + 1> freeBlocks{};
    std::uint8_t* slabPosition = nullptr;
    std::uint8_t* slabEnd = nullptr;
};

OGMMState& State() {
    static OGMMState state;
    return state;
}

std::uint8_t*& ChunkLink(std::uint8_t* chunk) {
    return *reinterpret_cast<std::uint8_t**>(chunk);
}

std::uint64_t RoundUp(std::uint64_t size) {
    return (size + kOGMMAlignment - 1) / kOGMMAlignment * kOGMMAlignment;
}

// Takes a chunk of `bytes` bytes (halving while refused, never below `least`) and chains it.
std::uint8_t* TakeChunk(std::uint64_t bytes, std::uint64_t least, std::uint64_t* granted) {
    OGMMState& state = State();
    for (;;) {
        auto* chunk = static_cast<std::uint8_t*>(state.heap->Allocate(bytes));
        if (chunk != nullptr) {
            ChunkLink(chunk) = state.chain;
            state.chain = chunk;
            *granted = bytes;
            return chunk;
        }
        const std::uint64_t half = bytes >> 1;
        if (half < least) return nullptr;
        bytes = half;
    }
}

}  // namespace

std::int32_t ZUN_initOGMMPool() {
    OGMMState& state = State();
    if (state.heap != nullptr) return 1;
    state.heap = HeapCreateChecked(0, kPoolHeapName);
    if (state.heap == nullptr) return 0;
    state.position = state.chunkEnd = state.chain = nullptr;
    return 1;
}

void* OGMMAlloc(std::uint32_t size) {
    OGMMState& state = State();
    if (state.heap == nullptr) return nullptr;
    const std::uint64_t n = RoundUp(size);
    if (state.position != nullptr &&
        n <= static_cast<std::uint64_t>(state.chunkEnd - state.position)) {
        std::uint8_t* block = state.position;
        state.position += n;
        return block;
    }
    const std::uint64_t least = kOGMMChunkLinkBytes + n;
    std::uint64_t granted = 0;
    if (least > kOGMMChunkBytes) {
        // Oversize: a chunk of its own, leaving the current chunk current.
        std::uint8_t* current = state.chain;
        auto* chunk = static_cast<std::uint8_t*>(state.heap->Allocate(least));
        if (chunk == nullptr) return nullptr;
        ChunkLink(chunk) = current;
        state.chain = chunk;
        return chunk + kOGMMChunkLinkBytes;
    }
    std::uint8_t* chunk = TakeChunk(kOGMMChunkBytes, least, &granted);
    if (chunk == nullptr) return nullptr;
    state.chunkEnd = chunk + granted;
    state.position = chunk + kOGMMChunkLinkBytes + n;
    return chunk + kOGMMChunkLinkBytes;
}

void* OGMMCalloc(std::uint32_t count, std::uint32_t size) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * size;
    if (bytes > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    void* block = OGMMAlloc(static_cast<std::uint32_t>(bytes));
    if (block != nullptr) std::memset(block, 0, bytes);
    return block;
}

std::int32_t OGMMFree(void*) {
    return 1;
}

std::int32_t OGMMFreeKey(std::int32_t key) {
    OGMMState& state = State();
    if (key != 0 || state.heap == nullptr) return 1;
    for (std::uint8_t* chunk = state.chain; chunk != nullptr;) {
        std::uint8_t* older = ChunkLink(chunk);
        state.heap->Free(chunk);
        chunk = older;
    }
    state.position = state.chunkEnd = state.chain = nullptr;
    return 1;
}

void OGMMReset() {
    OGMMState& state = State();
    state.position = state.chunkEnd = state.chain = nullptr;
}

void OGMMDestroyPool() {
    OGMMState& state = State();
    if (state.heap == nullptr) return;
    HeapDestroyChecked(state.heap);
    state = OGMMState{};
}

namespace {

std::uint64_t& TagOf(void* block) {
    return *reinterpret_cast<std::uint64_t*>(static_cast<std::uint8_t*>(block) - kTagBytes);
}

// A small block of the class, from its free list or carved from the slab; null when the heap
// refuses a new slab.
void* TakeSmallBlock(std::uint64_t sizeClass) {
    OGMMState& state = State();
    if (FreeBlock* reused = state.freeBlocks[sizeClass]) {
        ZUN_UNPOISON(reinterpret_cast<std::uint8_t*>(reused) - kTagBytes,
                     kTagBytes + sizeClass * kClassBytes);
        state.freeBlocks[sizeClass] = reused->next;
        return reused;
    }
    const std::uint64_t bytes = kTagBytes + sizeClass * kClassBytes;
    if (state.slabPosition == nullptr ||
        bytes > static_cast<std::uint64_t>(state.slabEnd - state.slabPosition)) {
        auto* slab = static_cast<std::uint8_t*>(state.heap->Allocate(kSlabBytes));
        if (slab == nullptr) return nullptr;
        state.slabPosition = slab;
        state.slabEnd = slab + kSlabBytes;
    }
    std::uint8_t* block = state.slabPosition + kTagBytes;
    state.slabPosition += bytes;
    TagOf(block) = sizeClass;
    return block;
}

}  // namespace

bool OGMMPoolExists() {
    return State().heap != nullptr;
}

void* vrCalloc(std::uint32_t count, std::uint32_t size) {
    OGMMState& state = State();
    if (state.heap == nullptr) return nullptr;
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * size;
    if (bytes > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    if (bytes > kSmallBlockBytes) {
        auto* own = static_cast<std::uint8_t*>(state.heap->AllocateZeroed(1, kTagBytes + bytes));
        if (own == nullptr) return nullptr;
        TagOf(own + kTagBytes) = kOwnHeapBlock;
        return own + kTagBytes;
    }
    if (zun::os::HeapAllocationFailsNow()) return nullptr;
    const std::uint64_t sizeClass = bytes == 0 ? 1 : (bytes + kClassBytes - 1) / kClassBytes;
    void* block = TakeSmallBlock(sizeClass);
    if (block != nullptr) std::memset(block, 0, bytes);
    return block;
}

std::int32_t vrFree(void* block) {
    OGMMState& state = State();
    if (block == nullptr || state.heap == nullptr) return 1;
    const std::uint64_t sizeClass = TagOf(block);
    if (sizeClass == kOwnHeapBlock) {
        state.heap->Free(static_cast<std::uint8_t*>(block) - kTagBytes);
        return 1;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = state.freeBlocks[sizeClass];
    state.freeBlocks[sizeClass] = freed;
    ZUN_POISON(static_cast<std::uint8_t*>(block) - kTagBytes, kTagBytes + sizeClass * kClassBytes);
    return 1;
}

void* OGMMHeapAlloc(std::uint32_t size) {
    OGMMState& state = State();
    return state.heap != nullptr ? state.heap->Allocate(size) : nullptr;
}

}  // namespace zun::kestrix
