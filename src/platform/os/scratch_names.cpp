// Scratch file names; see scratch_names.h.
//
// A name is the stem (lead, the file's name, infix), the process id in decimal, "-" and six
// characters, then anything. A process is taken to have ended when signalling it finds none
// (ESRCH); one of another user that lives answers EPERM and keeps its files. A reused id keeps
// the dead process's file until the id is free again, which loses nothing.
#include "platform/os/scratch_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace zun::os {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kUniqueLength = 6;

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

std::string Stem(const fs::path& file, std::string_view lead, std::string_view infix) {
    return std::string(lead) + file.filename().string() + std::string(infix);
}

// The process id a name after the stem begins with: digits, then "-" and the six characters.
pid_t OwnerOf(std::string_view rest) {
    pid_t owner = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 10) {
        owner = owner * 10 + (rest[digits] - '0');
        ++digits;
    }
    if (digits == 0 || rest.size() < digits + 1 + kUniqueLength || rest[digits] != '-') return 0;
    return owner;
}

bool Ended(pid_t process) {
    return process > 0 && kill(process, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string ScratchPattern(const fs::path& file, std::string_view lead, std::string_view infix) {
    return (FolderOf(file) / Stem(file, lead, infix)).string() + std::to_string(getpid()) +
           "-XXXXXX";
}

void RemoveEndedScratch(const fs::path& file, std::string_view lead, std::string_view infix) {
    const fs::path folder = FolderOf(file);
    const std::string stem = Stem(file, lead, infix);
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
    if (!listing) return;
    const int saved = errno;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(stem) || !Ended(OwnerOf(name.substr(stem.size())))) continue;
        struct stat status {};
        if (fstatat(dirfd(listing.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != geteuid())
            continue;
        unlinkat(dirfd(listing.get()), entry->d_name, 0);
    }
    errno = saved;
}

}  // namespace zun::os
