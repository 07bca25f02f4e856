// libFuzzer entry: every input is read as an image file of whatever format it looks like, to the
// last row. Built only when the compiler is clang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codecs/raster_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zun::codecs;
    std::unique_ptr<RowReader> reader;
    if (OpenReader({data, size}, FileFormat::kUnknown, reader) != Status::kOk) return 0;
    const RasterInfo& info = reader->Info();
    std::vector<std::uint8_t> row(BytesPerRow(info.layout, info.width));
    for (std::uint32_t y = 0; y < info.height; ++y) {
        const Status status = reader->ReadRow(row.data());
        if (status != Status::kOk && status != Status::kDamaged) break;
    }
    return 0;
}
