// The OGMM pool: the toolkit's allocator for the many small records of a raster-to-vector run.
//
// Records are carved one after another out of chunks of 256000 bytes taken from the pool's own
// private heap; nothing is freed one record at a time, and all of them go at once when the run
// ends (OGMMFreeKey(0) or OGMMDestroyPool). Sizes are rounded up to 8 bytes so every record is
// aligned for pointers; a request larger than a chunk gets a chunk of its own. vrCalloc and vrFree
// allocate and free single blocks on the same heap for records that are freed one by one.
//
// One pool per process, kept in one module state; the edit engine creates it on entry to a counted
// operation and destroys it when the outermost one returns.
#pragma once

#include <cstdint>

namespace zun::kestrix {

// Bytes asked of the heap for each new chunk.
inline constexpr std::uint32_t kOGMMChunkBytes = 256000;
// Bytes at the start of a chunk that link it to the chunk taken before it.
inline constexpr std::uint32_t kOGMMChunkLinkBytes = 8;
// Every block size is rounded up to a multiple of this.
inline constexpr std::uint32_t kOGMMAlignment = 8;

// Creates the pool heap when there is none (returns 1 and changes nothing otherwise); 0 when the
// heap cannot be created (error 1 under "ZUN_initOGMMPool").
std::int32_t ZUN_initOGMMPool();
// A block of `size` bytes (rounded up to 8), uncleared; null when no chunk can be had.
void* OGMMAlloc(std::uint32_t size);
// count x size bytes, cleared; null when refused or the product overflows 32 bits.
void* OGMMCalloc(std::uint32_t count, std::uint32_t size);
// Does nothing: a block lives until its chunk is freed. Returns 1.
std::int32_t OGMMFree(void* block);
// Key 0: returns every chunk to the pool heap; the heap stays. Returns 1.
std::int32_t OGMMFreeKey(std::int32_t key);
// Forgets the chunks without returning them (they go when the heap is destroyed).
void OGMMReset();
// Destroys the pool heap with every chunk and vrCalloc block; nothing when there is none.
void OGMMDestroyPool();
// Whether the pool heap exists.
bool OGMMPoolExists();
// A cleared block of count x size bytes of its own on the pool heap; null when refused or the
// product overflows 32 bits (no report).
void* vrCalloc(std::uint32_t count, std::uint32_t size);
// Returns a vrCalloc block to the pool heap. Returns 1.
std::int32_t vrFree(void* block);
// n bytes of their own on the pool heap, uncleared; null when refused.
void* OGMMHeapAlloc(std::uint32_t size);

}  // namespace zun::kestrix
