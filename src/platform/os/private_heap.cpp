// Private heaps as intrusive lists of system allocations; see private_heap.h.
#include "platform/os/private_heap.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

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

}  // namespace

// Each block is preceded by this header; the list lets Clear free everything and Free unlink one
// block in constant time. Its size is a multiple of the alignment so the block stays aligned.
struct alignas(kAlignment) PrivateHeap::BlockHeader {
    BlockHeader* previous;
    BlockHeader* next;
    std::size_t bytes;
};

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
    InjectionState& injection = Injection();
    ++injection.allocations;
    if (injection.failAt != 0 && injection.allocations == injection.failAt) return nullptr;
    if (bytes > std::numeric_limits<std::size_t>::max() - sizeof(BlockHeader) - kAlignment)
        return nullptr;
    if (byteLimit_ != 0 && (bytes > byteLimit_ || bytesInUse_ > byteLimit_ - bytes)) return nullptr;
    constexpr bool kClearedByTheSystem = alignof(std::max_align_t) >= kAlignment;
    const std::size_t size =
        (sizeof(BlockHeader) + bytes + kAlignment - 1) / kAlignment * kAlignment;
    void* raw =
        zeroed && kClearedByTheSystem ? std::calloc(1, size) : std::aligned_alloc(kAlignment, size);
    if (raw == nullptr) return nullptr;
    if (zeroed && !kClearedByTheSystem) std::memset(raw, 0, size);
    auto* header = new (raw) BlockHeader{nullptr, first_, bytes};
    if (first_ != nullptr) first_->previous = header;
    first_ = header;
    bytesInUse_ += bytes;
    ++blockCount_;
    return header + 1;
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
    std::free(header);
}

void PrivateHeap::Clear() {
    while (first_ != nullptr) {
        BlockHeader* next = first_->next;
        std::free(first_);
        first_ = next;
    }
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
