// Large blocks; see large_blocks.h. A large block is sized up to whole huge pages, so that the
// kernel can back all of it with them; the advice is only a hint, and a kernel that ignores it
// gives ordinary pages.
#include "platform/os/large_blocks.h"

#include <sys/mman.h>

#include <cstdlib>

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

}  // namespace zun::os
