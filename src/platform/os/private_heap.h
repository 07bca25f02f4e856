// A private heap: a named arena that hands out blocks, frees one block in O(1) and frees
// everything at once when it is destroyed. The toolkit keeps each picture, and each long run
// (deskew, despeckle, rotation), on a heap of its own so that a failure anywhere can be cleaned up
// by dropping the heap.
//
// Blocks are aligned to 16 bytes and are separate allocations of the system allocator, so the
// sanitizers see each one; a large cleared block is a region of fresh pages of its own, offered
// for huge pages, except under the address sanitizer. A heap can be told to fail its n-th
// allocation, or to refuse to grow beyond a byte limit, which is how the tests reach every
// out-of-memory path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zun::os {

class PrivateHeap {
public:
    // `name` is shown in diagnostics only. A `byteLimit` of 0 means no limit.
    explicit PrivateHeap(std::string name, std::size_t byteLimit = 0);
    ~PrivateHeap();
    PrivateHeap(const PrivateHeap&) = delete;
    PrivateHeap& operator=(const PrivateHeap&) = delete;

    // Returns a block of at least `bytes` bytes aligned to 16, or null when the heap is exhausted
    // (byte limit, injected failure or the system allocator's refusal). Zero bytes gives a
    // distinct non-null block.
    void* Allocate(std::size_t bytes);
    // Like Allocate, with the block cleared; null also when count x size overflows.
    void* AllocateZeroed(std::size_t count, std::size_t size);
    // Like Allocate, for a block that lives as long as the heap: once the heap has taken a
    // region's worth of them (2 MB) as ordinary blocks, the rest are carved from regions of huge
    // pages the heap keeps, and go only when the heap is cleared or destroyed (never by Free).
    // Under the address sanitizer every one is an ordinary block.
    void* AllocateLasting(std::size_t bytes);
    // Frees one block of this heap; null is ignored.
    void Free(void* block);
    // Frees every block at once; the heap stays usable.
    void Clear();

    const std::string& Name() const { return name_; }
    std::size_t BytesInUse() const { return bytesInUse_; }
    std::size_t BlockCount() const { return blockCount_; }

private:
    struct BlockHeader;
    struct Region;
    static std::size_t BlockSize(std::size_t bytes);
    static void Release(BlockHeader* header);
    bool Admits(std::size_t bytes) const;
    void* Take(std::size_t bytes, bool zeroed);
    std::string name_;
    std::size_t byteLimit_;
    std::size_t bytesInUse_ = 0;
    std::size_t blockCount_ = 0;
    BlockHeader* first_ = nullptr;
    Region* regions_ = nullptr;  // most recent first; lasting blocks are carved from the first
    std::size_t ordinaryLastingBytes_ = 0;  // lasting bytes taken as ordinary blocks so far
};

// Allocation failure injection for tests, shared by every private heap of the process: the n-th
// allocation from now (1 is the next one) fails; 0 turns the injection off.
void FailNthHeapAllocation(std::uint64_t n);
// Number of private-heap allocations made so far in the process.
std::uint64_t HeapAllocationCount();
// Counts an allocation that its caller serves from memory a heap gave it before, as one more
// private-heap allocation: true when it is the one the injection fails.
bool HeapAllocationFailsNow();

}  // namespace zun::os
