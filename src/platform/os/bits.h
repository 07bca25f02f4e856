// Bits of words, as the pixel code of several layers reads and writes them: counting the set
// bits of a word, and eight bytes taken as one big-endian word (the first byte the most
// significant), as rows of one-bit pixels are stored.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace zun::os {

// The number of set bits, by adding neighbouring fields of bits: the baseline instruction set has
// no population count, so the library's count is a call, and this is not.
constexpr std::int32_t CountSetBits(std::uint32_t x) {
    x -= (x >> 1) & 0x55555555u;
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0fu;
    return static_cast<std::int32_t>((x * 0x01010101u) >> 24);
}

constexpr std::int32_t CountSetBits(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<std::int32_t>((x * 0x0101010101010101u) >> 56);
}

// The eight bytes from `bytes` as one big-endian word.
inline std::uint64_t LoadBigEndian64(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

// Writes `word` into the eight bytes from `bytes`, the most significant byte first.
inline void StoreBigEndian64(std::uint8_t* bytes, std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    std::memcpy(bytes, &word, sizeof word);
}

}  // namespace zun::os
