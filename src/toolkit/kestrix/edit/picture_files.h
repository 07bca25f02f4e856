// Pictures to and from raster files for the edit operations. Writing never overwrites: the file
// is written beside the target and renamed over it only when every byte, the flush and the close
// succeeded, so that a failed save keeps the old file and leaves nothing else behind.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/rast/rast.h"
#include "toolkit/rio/rio.h"

namespace zun::kestrix {

// Writes the whole picture, or with a window only the window (inclusive pixel bounds), in the
// raster format. 0, REDIT_NO_FILE (empty name, unwritable target) or REDIT_WRITE_FAILED (the
// format cannot be written, or the writer failed; the target is then as it was).
int32_t WritePictureFile(const char* name, TPicture* picture, int32_t format, const void* header,
                         zun::rio::RioProgress progress, const gExtents* window = nullptr);

// An open file for reading, closed by the destructor.
class ReadFile {
public:
    explicit ReadFile(const char* name);
    ~ReadFile();
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    bool IsOpen() const { return stream_ != nullptr; }
    zun::rio::RioStream* Stream() const { return stream_; }

private:
    std::FILE* file_ = nullptr;
    zun::rio::RioStream* stream_ = nullptr;
};

}  // namespace zun::kestrix
