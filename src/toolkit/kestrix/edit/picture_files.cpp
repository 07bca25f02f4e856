// Raster files of the edit operations: safe replacement on writing, an owned stream on reading.
#include "toolkit/kestrix/edit/picture_files.h"

#include "platform/os/file_replace.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast_files.h"

namespace zun::kestrix {

int32_t WritePictureFile(const char* name, TPicture* picture, int32_t format, const void* header,
                         zun::rio::RioProgress progress, const gExtents* window) {
    if (!name || name[0] == '\0') return REDIT_NO_FILE;
    if (!picture || !zun::rio::rioCanWrite(format)) return REDIT_WRITE_FAILED;
    // A picture is one page: replacing a file of several by it would lose the others.
    if (zun::rio::rioFilePageCount(name) > 1) {
        FailTool(tool_error::kUnsupported, "WritePictureFile");
        return REDIT_WRITE_FAILED;
    }
    zun::os::ReplacementFile file;
    if (file.Open(name)) return REDIT_NO_FILE;
    zun::rio::RioStream* stream = zun::rio::rioOpenStream(file.Stream(), "w");
    if (!stream) return REDIT_WRITE_FAILED;
    int32_t written = 0;
    if (window) {
        written =
            rastExportImageWindow(stream, picture, format, header, progress, nullptr, window, 0);
    } else {
        written = rastExportImage(stream, picture, format, header, progress, nullptr);
    }
    const bool flushed = zun::rio::rioCloseStream(stream) == zun::rio::status::kOk;
    if (!written || !flushed || file.Commit()) return REDIT_WRITE_FAILED;
    return REDIT_OK;
}

ReadFile::ReadFile(const char* name) {
    if (!name || name[0] == '\0') return;
    file_ = std::fopen(name, "rb");
    if (!file_) return;
    stream_ = zun::rio::rioOpenStream(file_, "r");
}

ReadFile::~ReadFile() {
    if (stream_) zun::rio::rioCloseStream(stream_);
    if (file_) std::fclose(file_);
}

}  // namespace zun::kestrix
