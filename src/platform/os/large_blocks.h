// Storage for the few very large buffers of a run: whole images and whole files. The first touch
// of fresh memory costs a page fault a page; a block of several megabytes is therefore aligned
// to the size of a huge page and offered to the kernel for huge pages, so that touching it takes
// a handful of faults instead of thousands. Smaller blocks come from the ordinary heap. Either
// way a block that cannot be had throws std::bad_alloc, as the standard allocator does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace zun::os {

// Whether a block of this many bytes is large.
bool IsLargeBlock(std::size_t bytes);
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes);

// A region of fresh zero pages of the kernel, `bytes` rounded up to whole huge pages, aligned to
// a huge page and offered for huge pages; null when the kernel refuses it. Released with
// UnmapHugePageRegion and the same `bytes`.
void* MapHugePageRegion(std::size_t bytes);
void UnmapHugePageRegion(void* region, std::size_t bytes);

// A standard allocator over those blocks, for containers that may grow very large.
template <typename T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateLargeBlock(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) { FreeLargeBlock(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const LargeBlockAllocator<U>&) const {
        return true;
    }
};

// Bytes in such storage.
using LargeBytes = std::vector<std::uint8_t, LargeBlockAllocator<std::uint8_t>>;

// A block of bytes that starts zero without being written: a large one is fresh memory from the
// kernel, whose pages cost nothing until they are first touched, so an image that stays blank
// takes no room. Copies copy the bytes.
class ZeroedBytes {
public:
    ZeroedBytes() = default;
    explicit ZeroedBytes(std::size_t size);
    ZeroedBytes(const ZeroedBytes& other);
    ZeroedBytes& operator=(const ZeroedBytes& other);
    ZeroedBytes(ZeroedBytes&& other) noexcept;
    ZeroedBytes& operator=(ZeroedBytes&& other) noexcept;
    ~ZeroedBytes();

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Sets every byte to zero. A large block gives its pages back to the kernel instead of
    // writing them, so clearing a large image frees its memory until it is drawn on again.
    void Zero();

private:
    void Release();
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace zun::os
