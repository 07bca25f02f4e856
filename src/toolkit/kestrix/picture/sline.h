// Run lists: one row (or column) as its black runs.
//
// An Sline is a flat array of signed 32-bit values start0, end0, start1, end1, ... ended by the
// pair -1, -1. A start is the first black column of a run and an end the first white column after
// it (exclusive). Runs are ascending and do not overlap; runs read from a picture never touch.
// alloc_sline(n) gives room for a row of n pixels (n + 5 values) on the toolkit heap.
#pragma once

#include <cstdint>

namespace zun::kestrix {

using Sline = std::int32_t*;
inline constexpr std::int32_t kSlineEnd = -1;
// Values beyond n that alloc_sline(n) adds.
inline constexpr std::int32_t kSlineSpare = 5;

// An Sline for n pixels; null with error 9 (n negative) or 1 (memory) under "alloc_sline".
std::int32_t* alloc_sline(std::int32_t n);
void free_sline(std::int32_t* sline);
// Number of runs before the terminator.
std::int32_t slineRunCount(const std::int32_t* sline);
// Adds d to every start and end; returns the address of the terminator.
std::int32_t* slineOffset(std::int32_t* sline, std::int32_t d);
// Every value v becomes (v x f) / 32768 (32-bit product, unsigned division); f has 15 fraction
// bits. Returns the address of the terminator.
std::int32_t* slineScaleFixed(std::int32_t* sline, std::uint32_t f);
// Writes runs scaled by `scale`, shifted by -offset and clipped to [0, limit) into destination.
void slineScaleClip(const std::int32_t* source, std::int32_t* destination, double scale,
                    double offset, std::int32_t limit);
// Copies runs and terminator; returns the address of the terminator's second value.
std::int32_t* slineCopy(const std::int32_t* source, std::int32_t* destination);
// The union of runs sorted by start (an empty run counts one pixel long); returns the address of
// the terminator's second value.
std::int32_t* slineUnion(const std::int32_t* source, std::int32_t* destination);

}  // namespace zun::kestrix
