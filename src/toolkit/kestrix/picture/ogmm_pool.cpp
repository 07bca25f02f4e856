// The OGMM pool: chunked allocation of a run's small records; see ogmm_pool.h.
//
// A chunk is a block of the pool heap whose first 8 bytes link it to the chunk taken before it;
// records are carved from byte 8 onward, each at the position where the previous one ended, with
// every size rounded up to 8 so that records holding pointers stay aligned. When a record does not
// fit the rest of the current chunk a new chunk is taken (the rest is never used); the request is
// halved while the heap refuses, down to the smallest chunk that still holds the record. A record
// larger than a chunk gets a chunk of exactly its size, chained like the others, and the current
// chunk stays current.
#include "toolkit/kestrix/picture/ogmm_pool.h"

#include <cstring>
#include <limits>

#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"

namespace zun::kestrix {

namespace {

constexpr const char* kPoolHeapName = "ZUN_initOGMMPool";

struct OGMMState {
    HeapHandle heap = nullptr;
    std::uint8_t* position = nullptr;  // next free byte of the current chunk
    std::uint8_t* chunkEnd = nullptr;  // first byte after the current chunk
    std::uint8_t* chain = nullptr;     // most recently taken chunk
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

bool OGMMPoolExists() {
    return State().heap != nullptr;
}

void* vrCalloc(std::uint32_t count, std::uint32_t size) {
    OGMMState& state = State();
    if (state.heap == nullptr) return nullptr;
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * size;
    if (bytes > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    return state.heap->AllocateZeroed(1, bytes);
}

std::int32_t vrFree(void* block) {
    if (block != nullptr && State().heap != nullptr) State().heap->Free(block);
    return 1;
}

void* OGMMHeapAlloc(std::uint32_t size) {
    OGMMState& state = State();
    return state.heap != nullptr ? state.heap->Allocate(size) : nullptr;
}

}  // namespace zun::kestrix
