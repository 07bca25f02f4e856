// Files are replaced, never overwritten. A `ReplacementFile` writes a new file beside the target
// (same folder, so the final rename is atomic), and `Commit` checks that every write, the flush
// and the close succeeded, gives the new file the mode of the old one and renames it over the
// target. Until Commit succeeds the target is untouched; a failed or abandoned replacement removes
// its new file. A target that exists but may not be written (read-only) is refused at Open, as a
// plain overwrite would be.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "platform/os/large_blocks.h"

namespace zun::os {

class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();  // abandons an uncommitted replacement
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Starts replacing `target` (created when it does not exist). Fails when the folder does not
    // exist or cannot be written, or the target is read-only or not a regular file.
    std::error_code Open(const std::filesystem::path& target);
    // The stream to write the new contents to (binary). Null when not open.
    std::FILE* Stream() const { return stream_; }
    // Writes bytes; a failure is remembered and makes Commit fail.
    bool Write(std::span<const std::byte> bytes);
    bool Write(std::string_view text);
    // Flushes, syncs, closes, sets the mode and renames over the target.
    std::error_code Commit();
    // Drops the new file; the target stays as it was.
    void Abandon();

    const std::filesystem::path& Target() const { return target_; }
    // The new file's name while it is written; empty while it is an unnamed file.
    const std::filesystem::path& TemporaryPath() const { return temporary_; }

private:
    std::error_code Start(const std::filesystem::path& requested);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::FILE* stream_ = nullptr;
    bool unnamed_ = false;  // the new file has no name until Commit links it
    bool failed_ = false;
    int writeError_ = 0;
};

// What a host does when a file cannot be written: called with the target and the system's error
// when a replacement cannot be opened, when its commit fails, and when it is abandoned after a
// write failed (a writer that gave up on a full disk). A replacement abandoned with nothing gone
// wrong is no failure. The host's editor stops its job here; without a handler nothing is called.
using WriteFailureHandler = void (*)(const std::filesystem::path& target, std::error_code error);
void SetWriteFailureHandler(WriteFailureHandler handler);

// How many files the process has written (replacements committed), for a host that reports
// what a job left behind.
std::int64_t FilesWritten();

// The mode a file made now gets: read and write for all, less the process's umask.
mode_t NewFileMode();

// Replaces the contents of `target` with `bytes` in one go.
std::error_code ReplaceFileContents(const std::filesystem::path& target,
                                    std::span<const std::byte> bytes);
std::error_code ReplaceFileContents(const std::filesystem::path& target, std::string_view text);

// Reads a whole file; fails with the system's error.
std::error_code ReadFileContents(const std::filesystem::path& path, std::string& contents);
// Reads the rest of an open stream, from where it stands to its end; fails with EIO when a read
// fails, with `contents` holding what was read and errno the failed read's own reason.
std::error_code ReadStreamContents(std::FILE* stream, std::string& contents);
// The same into storage for very large buffers (a whole image file).
std::error_code ReadFileContents(const std::filesystem::path& path, LargeBytes& contents);

}  // namespace zun::os
