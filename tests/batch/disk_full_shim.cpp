// A full disk for tests, loaded with LD_PRELOAD: once the process has written a given number of
// bytes to regular files, every further write to a regular file fails with ENOSPC, as it would
// on a full disk, until a marker file appears (the user freed some space).
//
//   ZUN_TEST_DISK_SPACE=N            bytes that still fit on the disk (unset: the shim does nothing
//                                    but count)
//   ZUN_TEST_DISK_FREED_WHEN=PATH    from the moment PATH exists, the disk has room again
//   ZUN_TEST_DISK_COUNT=PATH         at exit, the number of bytes written to regular files is
//                                    written to PATH (for choosing N)
//
// Standard input, output and error are never counted, nor are pipes and terminals: only what
// would take room on a disk. The calls that write are caught where a program can reach them: the
// system calls (write, pwrite, writev, sendfile, copy_file_range) and the stdio functions, whose
// own buffers glibc flushes through internal calls that no preloaded library sees. A stdio write
// that does not fit writes what fits, marks the stream's error, and makes its fflush and fclose
// fail as the kernel's answer to the flush would.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace {

constexpr int kFirstCountedDescriptor = 3;  // 0, 1 and 2 are the terminal's or the test's
constexpr int kMostFullStreams = 64;

struct DiskState {
    bool limited = false;
    std::atomic<int64_t> room{0};  // bytes that still fit while limited
    const char* freedMarker = nullptr;
    const char* countFile = nullptr;
    std::atomic<int64_t> written{0};  // bytes written to regular files
    FILE* fullStreams[kMostFullStreams] = {};
};

DiskState& State() {
    static DiskState state;
    return state;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void ReadSettings() {
    DiskState& state = State();
    if (const char* space = getenv("ZUN_TEST_DISK_SPACE"); space && *space) {
        state.limited = true;
        state.room = strtoll(space, nullptr, 10);
    }
    state.freedMarker = getenv("ZUN_TEST_DISK_FREED_WHEN");
    state.countFile = getenv("ZUN_TEST_DISK_COUNT");
}

__attribute__((destructor)) void ReportCount() {
    DiskState& state = State();
    if (!state.countFile || !*state.countFile) return;
    char text[32];
    const int length = snprintf(text, sizeof text, "%" PRId64 "\n", state.written.load());
    static auto realWrite = Next<ssize_t (*)(int, const void*, size_t)>("write");
    const int descriptor = open(state.countFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0) return;
    if (realWrite(descriptor, text, static_cast<size_t>(length)) < 0) {
        // Nothing to do: the count is only a help for choosing sizes.
    }
    close(descriptor);
}

bool TakesRoom(int descriptor) {
    if (descriptor < kFirstCountedDescriptor) return false;
    struct stat status {};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

// How many of `wanted` bytes fit on the disk now; the rest fails with ENOSPC.
size_t Room(size_t wanted) {
    DiskState& state = State();
    if (!state.limited) return wanted;
    if (state.freedMarker && access(state.freedMarker, F_OK) == 0) {
        state.limited = false;
        return wanted;
    }
    const int64_t room = state.room.load();
    return room <= 0 ? 0 : static_cast<size_t>(room) < wanted ? static_cast<size_t>(room) : wanted;
}

void Took(size_t bytes) {
    DiskState& state = State();
    state.written += static_cast<int64_t>(bytes);
    if (state.limited) state.room -= static_cast<int64_t>(bytes);
}

void MarkFull(FILE* stream) {
    DiskState& state = State();
    for (FILE*& slot : state.fullStreams)
        if (slot == stream) return;
    for (FILE*& slot : state.fullStreams)
        if (!slot) {
            slot = stream;
            return;
        }
}

// True when the stream hit the full disk; `forget` clears its mark (on close).
bool WasFull(FILE* stream, bool forget) {
    for (FILE*& slot : State().fullStreams)
        if (slot == stream) {
            if (forget) slot = nullptr;
            return true;
        }
    return false;
}

// The descriptor write calls: whatever does not fit fails.
template <typename Write>
ssize_t LimitedWrite(int descriptor, size_t wanted, Write write) {
    if (!TakesRoom(descriptor)) return write(wanted);
    const size_t room = Room(wanted);
    if (room == 0 && wanted > 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t done = write(room);
    if (done > 0) Took(static_cast<size_t>(done));
    return done;
}

// The stdio write calls: what fits goes into the stream, the rest marks it failed.
size_t LimitedStreamWrite(const void* data, size_t bytes, FILE* stream) {
    static auto realFwrite = Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    if (!stream || !TakesRoom(fileno(stream))) return realFwrite(data, 1, bytes, stream);
    const size_t room = Room(bytes);
    const size_t done = room > 0 ? realFwrite(data, 1, room, stream) : 0;
    Took(done);
    if (done < bytes) {
        MarkFull(stream);
        stream->_flags |= _IO_ERR_SEEN;
        errno = ENOSPC;
    }
    return done;
}

int LimitedPrint(FILE* stream, const char* format, va_list arguments) {
    char* text = nullptr;
    const int length = vasprintf(&text, format, arguments);
    if (length < 0) return length;
    const size_t done = LimitedStreamWrite(text, static_cast<size_t>(length), stream);
    free(text);
    return done == static_cast<size_t>(length) ? length : -1;
}

}  // namespace

extern "C" {

ssize_t write(int descriptor, const void* data, size_t bytes) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return LimitedWrite(descriptor, bytes, [&](size_t n) { return real(descriptor, data, n); });
}

ssize_t pwrite(int descriptor, const void* data, size_t bytes, off_t offset) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return LimitedWrite(descriptor, bytes,
                        [&](size_t n) { return real(descriptor, data, n, offset); });
}

ssize_t pwrite64(int descriptor, const void* data, size_t bytes, off64_t offset) {
    static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return LimitedWrite(descriptor, bytes,
                        [&](size_t n) { return real(descriptor, data, n, offset); });
}

ssize_t writev(int descriptor, const struct iovec* vector, int count) {
    static auto real = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    static auto realWrite = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (!TakesRoom(descriptor)) return real(descriptor, vector, count);
    // One piece at a time, so that a short write ends where the disk filled.
    ssize_t total = 0;
    for (int i = 0; i < count; ++i) {
        const ssize_t done = LimitedWrite(descriptor, vector[i].iov_len, [&](size_t n) {
            return realWrite(descriptor, vector[i].iov_base, n);
        });
        if (done < 0) return total > 0 ? total : done;
        total += done;
        if (static_cast<size_t>(done) < vector[i].iov_len) break;
    }
    return total;
}

ssize_t sendfile(int out, int in, off_t* offset, size_t bytes) {
    static auto real = Next<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    return LimitedWrite(out, bytes, [&](size_t n) { return real(out, in, offset, n); });
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t bytes) {
    static auto real = Next<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
    return LimitedWrite(out, bytes, [&](size_t n) { return real(out, in, offset, n); });
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t bytes,
                        unsigned int flags) {
    static auto real =
        Next<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
    return LimitedWrite(out, bytes,
                        [&](size_t n) { return real(in, inOffset, out, outOffset, n, flags); });
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    if (size == 0 || count == 0) return 0;
    return LimitedStreamWrite(data, size * count, stream) / size;
}

size_t fwrite_unlocked(const void* data, size_t size, size_t count, FILE* stream) {
    return fwrite(data, size, count, stream);
}

int fputs(const char* text, FILE* stream) {
    const size_t length = strlen(text);
    return LimitedStreamWrite(text, length, stream) == length ? 1 : EOF;
}

int fputc(int character, FILE* stream) {
    const unsigned char byte = static_cast<unsigned char>(character);
    return LimitedStreamWrite(&byte, 1, stream) == 1 ? byte : EOF;
}

int putc(int character, FILE* stream) {
    return fputc(character, stream);
}

int vfprintf(FILE* stream, const char* format, va_list arguments) {
    return LimitedPrint(stream, format, arguments);
}

int fprintf(FILE* stream, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = LimitedPrint(stream, format, arguments);
    va_end(arguments);
    return result;
}

int __vfprintf_chk(FILE* stream, int, const char* format, va_list arguments) {
    return LimitedPrint(stream, format, arguments);
}

int __fprintf_chk(FILE* stream, int, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = LimitedPrint(stream, format, arguments);
    va_end(arguments);
    return result;
}

int fflush(FILE* stream) {
    static auto real = Next<int (*)(FILE*)>("fflush");
    const int result = real(stream);
    if (stream && WasFull(stream, false)) {
        errno = ENOSPC;
        return EOF;
    }
    return result;
}

int fclose(FILE* stream) {
    static auto real = Next<int (*)(FILE*)>("fclose");
    const bool full = WasFull(stream, true);
    const int result = real(stream);
    if (full) {
        errno = ENOSPC;
        return EOF;
    }
    return result;
}

}  // extern "C"
