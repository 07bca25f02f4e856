// Private heaps as intrusive lists of system allocations; see private_heap.h.
#include "platform/os/private_heap.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/os/large_blocks.h"

namespace zun::os {

namespace {

struct InjectionState {
    std::uint64_t allocations = 0;  // allocations attempted so far
    std::uint64_t failAt = 0;       // allocation number that fails; 0 for none
};

InjectionState& Injection() {
    static InjectionState state;
    return state;
}

constexpr std::size_t kAlignment = 16;

// A cleared block of at least this size is a region of its own of fresh zero pages offered for
// huge pages: the first touch of each 2 MB of it costs one fault instead of 512. Under the address
// sanitizer every block stays an allocation of the system allocator, so that it sees each one.
#if defined(__SANITIZE_ADDRESS__)
#define ZUN_HEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUN_HEAP_SANITIZED 1
#endif
#endif
#ifdef ZUN_HEAP_SANITIZED
constexpr bool kMappedBlocks = false;
#else
constexpr bool kMappedBlocks = true;
#endif
constexpr std::size_t kMappedBlockBytes = std::size_t{1} << 20;

}  // namespace

// Each block is preceded by this header; the list lets Clear free everything and Free unlink one
// block in constant time. Its size is a multiple of the alignment so the block stays aligned.
struct alignas(kAlignment) PrivateHeap::BlockHeader {
    BlockHeader* previous;
    BlockHeader* next;
    std::size_t bytes;
    bool mapped;  // a region of its own rather than a system allocation
};

// A region of huge pages, this record at its start, from which lasting blocks are carved.
struct alignas(kAlignment) PrivateHeap::Region {
    Region* next;
    std::size_t bytes;  // the whole region
    std::size_t used;   // bytes carved so far, this record included
};

namespace {

constexpr std::size_t kRegionBytes = std::size_t{2} << 20;

std::size_t Aligned(std::size_t bytes) {
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

}  // namespace

std::size_t PrivateHeap::BlockSize(std::size_t bytes) {
    return Aligned(sizeof(BlockHeader) + bytes);
}

void PrivateHeap::Release(BlockHeader* header) {
    if (header->mapped)
        UnmapHugePageRegion(header, BlockSize(header->bytes));
    else
        std::free(header);
}

// Whether `bytes` more stay within the heap's byte limit.
bool PrivateHeap::Admits(std::size_t bytes) const {
    return byteLimit_ == 0 || (bytes <= byteLimit_ && bytesInUse_ <= byteLimit_ - bytes);
}

PrivateHeap::PrivateHeap(std::string name, std::size_t byteLimit)
    : name_(std::move(name)), byteLimit_(byteLimit) {}

PrivateHeap::~PrivateHeap() {
    Clear();
}

void* PrivateHeap::Allocate(std::size_t bytes) {
    return Take(bytes, false);
}

// A cleared block is asked of the system allocator as one: a large one then comes straight from
// the system, already zero, and a page of it nobody writes costs nothing. That takes an allocator
// whose every block is aligned enough; elsewhere the block is cleared here.
void* PrivateHeap::Take(std::size_t bytes, bool zeroed) {
    if (HeapAllocationFailsNow()) return nullptr;
    if (bytes > std::numeric_limits<std::size_t>::max() - sizeof(BlockHeader) - kAlignment)
        return nullptr;
    if (!Admits(bytes)) return nullptr;
    constexpr bool kClearedByTheSystem = alignof(std::max_align_t) >= kAlignment;
    const std::size_t size = BlockSize(bytes);
    const bool mapped = kMappedBlocks && zeroed && size >= kMappedBlockBytes;
    void* raw = mapped                          ? MapHugePageRegion(size)
                : zeroed && kClearedByTheSystem ? std::calloc(1, size)
                                                : std::aligned_alloc(kAlignment, size);
    if (raw == nullptr) return nullptr;
    if (zeroed && !mapped && !kClearedByTheSystem) std::memset(raw, 0, size);
    auto* header = new (raw) BlockHeader{nullptr, first_, bytes, mapped};
    if (first_ != nullptr) first_->previous = header;
    first_ = header;
    bytesInUse_ += bytes;
    ++blockCount_;
    return header + 1;
}

void* PrivateHeap::AllocateLasting(std::size_t bytes) {
    // A heap's first region's worth of lasting blocks are ordinary blocks: a small picture keeps
    // its few pages, and only a heap that has shown itself large takes whole regions.
    if (!kMappedBlocks || bytes > kRegionBytes / 2 || ordinaryLastingBytes_ < kRegionBytes) {
        void* block = Allocate(bytes);
        if (block != nullptr) ordinaryLastingBytes_ += bytes;
        return block;
    }
    if (HeapAllocationFailsNow()) return nullptr;
    if (!Admits(bytes)) return nullptr;
    const std::size_t size = Aligned(bytes);
    if (regions_ == nullptr || regions_->bytes - regions_->used < size) {
        void* raw = MapHugePageRegion(kRegionBytes);
        if (raw == nullptr) return nullptr;
        regions_ = new (raw) Region{regions_, kRegionBytes, sizeof(Region)};
    }
    void* block = reinterpret_cast<std::uint8_t*>(regions_) + regions_->used;
    regions_->used += size;
    bytesInUse_ += bytes;
    ++blockCount_;
    return block;
}

void* PrivateHeap::AllocateZeroed(std::size_t count, std::size_t size) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    return Take(count * size, true);
}

void PrivateHeap::Free(void* block) {
    if (block == nullptr) return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (header->previous != nullptr)
        header->previous->next = header->next;
    else
        first_ = header->next;
    if (header->next != nullptr) header->next->previous = header->previous;
    bytesInUse_ -= header->bytes;
    --blockCount_;
    Release(header);
}

void PrivateHeap::Clear() {
    while (first_ != nullptr) {
        BlockHeader* next = first_->next;
        Release(first_);
        first_ = next;
    }
    while (regions_ != nullptr) {
        Region* next = regions_->next;
        UnmapHugePageRegion(regions_, regions_->bytes);
        regions_ = next;
    }
    ordinaryLastingBytes_ = 0;
    bytesInUse_ = 0;
    blockCount_ = 0;
}

void FailNthHeapAllocation(std::uint64_t n) {
    InjectionState& injection = Injection();
    injection.failAt = n == 0 ? 0 : injection.allocations + n;
}

std::uint64_t HeapAllocationCount() {
    return Injection().allocations;
}

bool HeapAllocationFailsNow() {
    InjectionState& injection = Injection();
    ++injection.allocations;
    return injection.failAt != 0 && injection.allocations == injection.failAt;
}

}  // namespace zun::os
