// Inside the raster I/O layer: rows between one bit a pixel and run lists, and the file bytes a
// reading handle holds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codecs/raster_codec.h"
#include "toolkit/rio/rio.h"

namespace zun::rio {

// The bytes and codec objects of one open raster.
struct RioDriverState {
    std::vector<std::uint8_t> bytes;  // reading: the file; writing: the file being coded
    std::unique_ptr<codecs::RowReader> reader;
    std::unique_ptr<codecs::RowWriter> writer;
    std::vector<std::uint8_t> row;  // one row, one bit a pixel
    bool loaded = false;            // reading: `bytes` holds the whole file
};

// The black runs of a row of `width` pixels (1 is black, leftmost in the top bit), ended by
// (-1, -1). `runs` needs room for width + 3 values.
void RowBitsToRuns(const std::uint8_t* row, std::uint32_t width, std::int32_t* runs);
// A row of `width` pixels with the runs black and everything else white (padding bits 0). Runs
// are clipped to the row; the list ends at the first negative start.
void RunsToRowBits(const std::int32_t* runs, std::uint32_t width, std::uint8_t* row);

// The next row of a reading handle as one bit a pixel (leftmost in the top bit, padding 0),
// without turning it into runs: the picture import's fast way. Null at a failure, with the
// status in `status`; a damaged row is given and sets the warning.
const std::uint8_t* rioReadRowBits(RioHandle* handle, std::int32_t* status);

// Writes the next row of a writing handle from one bit a pixel: the picture export's fast way.
std::int32_t rioWriteRowBits(RioHandle* handle, const std::uint8_t* bits);

// Makes the handle's driver state and reads the rest of its stream into it, once.
std::int32_t rioLoadStream(RioHandle* handle);
const std::vector<std::uint8_t>& rioLoadedBytes(const RioHandle* handle);

}  // namespace zun::rio
