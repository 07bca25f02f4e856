// Safe replacement of files; see file_replace.h.
//
// The new contents go to an unnamed file in the target's folder (O_TMPFILE), which a process
// killed while it writes leaves nowhere: the system frees it. Commit checks the stream's error
// flag, fflush and fsync, gives the new file the old file's permission bits (or 0666 less the
// umask for a new file, as a plain creation would) and its owner and group where the process
// may, links it into the folder under a hidden name and renames that over the target, which
// replaces it atomically. Where the file system has no unnamed files, the new file is made with
// mkstemp under the hidden name from the start. Any failure removes the new file and leaves the
// target; a kill between the link and the rename leaves the hidden file, which carries the
// process's id and is removed by the next replacement of the target once the process is gone.
#include "platform/os/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/os/scratch_names.h"
#include "platform/os/system_error.h"

namespace zun::os {

namespace fs = std::filesystem;

namespace {

std::int64_t& WrittenCount() {
    static std::int64_t count = 0;
    return count;
}

std::error_code Errno(int error) {
    SetLastSystemError(static_cast<std::uint32_t>(error));
    return std::error_code(error, std::generic_category());
}

struct ReplacementState {
    WriteFailureHandler onFailure = nullptr;
};

ReplacementState& State() {
    static ReplacementState state;
    return state;
}

std::error_code Failed(const fs::path& target, std::error_code error) {
    if (State().onFailure) State().onFailure(target, error);
    return error;
}

// The error of a stream whose writer wrote to it directly and found it failed. The stream drops
// what it could not write, so one more byte is written straight through: it fails the same way
// and says why (a full disk is still full). The file is being given up, so the byte does no harm.
int StreamError(std::FILE* stream) {
    if (!std::ferror(stream)) return 0;
    std::clearerr(stream);
    errno = 0;
    const bool wrote = std::fputc(0, stream) != EOF && std::fflush(stream) == 0;
    return !wrote && errno != 0 ? errno : EIO;
}

// The hidden name of a new file beside the target: ".NAME.new-", the process id, "-" and six
// characters. A process killed between naming the new file and renaming it leaves it; the next
// replacement of the target removes it.
constexpr std::string_view kHiddenLead = ".";
constexpr std::string_view kHiddenInfix = ".new-";

std::string HiddenPattern(const fs::path& target) {
    return ScratchPattern(target, kHiddenLead, kHiddenInfix);
}

// An unnamed file in the folder, or -1 where the system or the file system has none (or no
// /proc to link it through).
int OpenUnnamed(const fs::path& folder) {
#ifdef O_TMPFILE
    if (access("/proc/self/fd", X_OK) != 0) return -1;
    return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    (void)folder;
    return -1;
#endif
}

// Links the unnamed file open as `descriptor` into the folder under a fresh hidden name.
int LinkUnnamed(int descriptor, const fs::path& target, std::string& linked) {
    const std::string source = "/proc/self/fd/" + std::to_string(descriptor);
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = HiddenPattern(target);
        for (std::size_t i = name.size() - 6; i < name.size(); ++i)
            name[i] = kLetters[random() % (sizeof kLetters - 1)];
        if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            linked = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// The old file's owner and group for the new file, where the process may give them (a user may
// give a file any group he belongs to, only a privileged one another owner).
void KeepOwnership(int descriptor, const struct stat& old) {
    if (fchown(descriptor, old.st_uid, old.st_gid) == 0) return;
    if (fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) == 0) return;
}

}  // namespace

void SetWriteFailureHandler(WriteFailureHandler handler) {
    State().onFailure = handler;
}

ReplacementFile::~ReplacementFile() {
    Abandon();
}

std::error_code ReplacementFile::Open(const fs::path& requested) {
    Abandon();
    if (std::error_code error = Start(requested)) return Failed(requested, error);
    return {};
}

std::error_code ReplacementFile::Start(const fs::path& requested) {
    // A link is followed, so that the file it names is replaced and the link stays.
    std::error_code linkError;
    fs::path target = requested;
    if (fs::is_symlink(fs::symlink_status(requested, linkError))) {
        target = fs::weakly_canonical(requested, linkError);
        if (linkError) return Errno(linkError.value());
    }
    struct stat status {};
    if (stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) return Errno(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        // Write bits are checked as well as access(), which lets a privileged user write anything:
        // a file marked read-only is refused for everyone, as the plug-in's platform does.
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Errno(EACCES);
        if (access(target.c_str(), W_OK) != 0) return Errno(errno);
    } else if (errno != ENOENT) {
        return Errno(errno);
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    RemoveEndedScratch(target, kHiddenLead, kHiddenInfix);
    std::string pattern = HiddenPattern(target);
    int descriptor = OpenUnnamed(folder);
    unnamed_ = descriptor >= 0;
    if (unnamed_)
        pattern.clear();
    else
        descriptor = mkstemp(pattern.data());
    if (descriptor < 0) return Errno(errno);
    stream_ = fdopen(descriptor, "wb");
    if (stream_ == nullptr) {
        const int error = errno;
        close(descriptor);
        if (!unnamed_) unlink(pattern.c_str());
        return Errno(error);
    }
    target_ = target;
    temporary_ = pattern;
    failed_ = false;
    writeError_ = 0;
    return {};
}

bool ReplacementFile::Write(std::span<const std::byte> bytes) {
    if (stream_ == nullptr) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
        if (!failed_) writeError_ = errno != 0 ? errno : EIO;
        failed_ = true;
    }
    return !failed_;
}

bool ReplacementFile::Write(std::string_view text) {
    return Write(std::as_bytes(std::span<const char>(text.data(), text.size())));
}

std::error_code ReplacementFile::Commit() {
    if (stream_ == nullptr) return Errno(EBADF);
    int error = failed_ ? writeError_ : 0;
    if (error == 0) error = StreamError(stream_);
    if (error == 0 && std::fflush(stream_) != 0) error = errno;
    const int descriptor = fileno(stream_);
    if (error == 0 && fsync(descriptor) != 0 && errno != EINVAL) error = errno;
    if (error == 0) {
        struct stat status {};
        const bool replacing = stat(target_.c_str(), &status) == 0;
        const mode_t mode = replacing ? (status.st_mode & 07777) : NewFileMode();
        if (fchmod(descriptor, mode) != 0) error = errno;
        if (error == 0 && replacing) KeepOwnership(descriptor, status);
    }
    // The unnamed file gets its name only now, whole.
    if (error == 0 && unnamed_) {
        std::string linked;
        error = LinkUnnamed(descriptor, target_, linked);
        if (error == 0) temporary_ = linked;
    }
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (error == 0 && closed != 0) error = errno;
    if (error == 0 && std::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
    if (error != 0) {
        if (!temporary_.empty()) unlink(temporary_.c_str());
        temporary_.clear();
        return Failed(target_, Errno(error));
    }
    temporary_.clear();
    ++WrittenCount();
    return {};
}

std::int64_t FilesWritten() {
    return WrittenCount();
}

void ReplacementFile::Abandon() {
    // A writer that stopped because its writes failed leaves a failure behind.
    int error = 0;
    const bool open = stream_ != nullptr;
    if (open) {
        error = failed_ ? writeError_ : StreamError(stream_);
        std::fclose(stream_);  // an unnamed file goes with its last descriptor
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
    if (open && error != 0) Failed(target_, Errno(error));
}

std::error_code ReplaceFileContents(const fs::path& target, std::span<const std::byte> bytes) {
    ReplacementFile file;
    if (auto error = file.Open(target)) return error;
    file.Write(bytes);
    return file.Commit();
}

std::error_code ReplaceFileContents(const fs::path& target, std::string_view text) {
    return ReplaceFileContents(target,
                               std::as_bytes(std::span<const char>(text.data(), text.size())));
}

namespace {

// The rest of a regular file is read straight into a buffer of its size, so a large image file
// is held once and never copied while it grows; whatever the size says, reading goes on to the
// end. A stream just opened stands at the start; another's position is asked only when it is a
// regular file, so that a failed read's errno is its own.
template <typename Bytes>
std::error_code ReadRest(std::FILE* stream, bool atStart, Bytes& contents) {
    contents.clear();
    struct stat status {};
    if (fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode)) {
        const int64_t at = atStart ? 0 : std::ftell(stream);
        if (at >= 0 && status.st_size > at) {
            contents.resize(static_cast<std::size_t>(status.st_size - at));
            const std::size_t got = std::fread(contents.data(), 1, contents.size(), stream);
            contents.resize(got);
        }
    }
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        contents.insert(contents.end(), buffer, buffer + got);
    if (std::ferror(stream) != 0) return Errno(EIO);
    return {};
}

template <typename Bytes>
std::error_code ReadWholeFile(const fs::path& path, Bytes& contents) {
    contents.clear();
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) return Errno(errno);
    const std::error_code failed = ReadRest(stream, true, contents);
    std::fclose(stream);
    return failed;
}

}  // namespace

std::error_code ReadFileContents(const fs::path& path, std::string& contents) {
    return ReadWholeFile(path, contents);
}

std::error_code ReadFileContents(const fs::path& path, LargeBytes& contents) {
    return ReadWholeFile(path, contents);
}

std::error_code ReadStreamContents(std::FILE* stream, std::string& contents) {
    return ReadRest(stream, false, contents);
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace zun::os
