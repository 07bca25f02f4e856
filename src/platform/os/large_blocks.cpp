// Large blocks; see large_blocks.h. A large block is sized up to whole huge pages, so that the
// kernel can back all of it with them; the advice is only a hint, and a kernel that ignores it
// gives ordinary pages.
#include "platform/os/large_blocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace zun::os {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlock = 2 * kHugePage;

std::size_t RoundedToHugePages(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

bool IsLargeBlock(std::size_t bytes) {
    return bytes >= kLargeBlock;
}

void* AllocateLargeBlock(std::size_t bytes) {
    if (!IsLargeBlock(bytes)) return ::operator new(bytes);
    if (bytes > static_cast<std::size_t>(-1) - kHugePage) throw std::bad_alloc();
    const std::size_t size = RoundedToHugePages(bytes);
    void* block = std::aligned_alloc(kHugePage, size);
    if (!block) throw std::bad_alloc();
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void FreeLargeBlock(void* block, std::size_t bytes) {
    if (!block) return;
    if (!IsLargeBlock(bytes)) {
        ::operator delete(block);
        return;
    }
    std::free(block);
}

void* MapHugePageRegion(std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(-1) - 2 * kHugePage) return nullptr;
    const std::size_t size = RoundedToHugePages(bytes);
    // Mapped a huge page longer than needed, so that an aligned start can be cut out of it.
    void* mapped =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(mapped, aligned - start);
    const std::uintptr_t end = start + size + kHugePage;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void UnmapHugePageRegion(void* region, std::size_t bytes) {
    if (region) munmap(region, RoundedToHugePages(bytes));
}

namespace {

// Fresh zero pages of the kernel for a large block, aligned to a huge page; the heap's zeroed
// memory for a small one.
void* AllocateZeroedBlock(std::size_t bytes) {
    if (!IsLargeBlock(bytes)) {
        void* block = std::calloc(bytes ? bytes : 1, 1);
        if (!block) throw std::bad_alloc();
        return block;
    }
    void* block = MapHugePageRegion(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void FreeZeroedBlock(void* block, std::size_t bytes) {
    if (!block) return;
    if (!IsLargeBlock(bytes)) {
        std::free(block);
        return;
    }
    UnmapHugePageRegion(block, bytes);
}

}  // namespace

ZeroedBytes::ZeroedBytes(std::size_t size)
    : data_(static_cast<std::uint8_t*>(AllocateZeroedBlock(size))), size_(size) {}

ZeroedBytes::ZeroedBytes(const ZeroedBytes& other) : ZeroedBytes(other.size_) {
    if (size_) std::memcpy(data_, other.data_, size_);
}

ZeroedBytes& ZeroedBytes::operator=(const ZeroedBytes& other) {
    if (this != &other) *this = ZeroedBytes(other);
    return *this;
}

ZeroedBytes::ZeroedBytes(ZeroedBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ZeroedBytes& ZeroedBytes::operator=(ZeroedBytes&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

ZeroedBytes::~ZeroedBytes() {
    Release();
}

void ZeroedBytes::Zero() {
    if (!data_) return;
    // Private anonymous pages read as zero again once they are dropped.
    if (IsLargeBlock(size_) && madvise(data_, RoundedToHugePages(size_), MADV_DONTNEED) == 0)
        return;
    std::memset(data_, 0, size_);
}

void ZeroedBytes::Release() {
    if (data_) FreeZeroedBlock(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

}  // namespace zun::os
